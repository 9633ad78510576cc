/*
 * Plays the carrier between test boards. deliverAll walks the net directories registered through
 * addBoard and hands each .msg file to deliverMessage, which checks the header against the INTL
 * line and copies the attached file to the addressed board. Both ends of a delivery are looked up
 * in the same map, so boards must be added before delivery. A failed EXPECT is recorded but
 * delivery goes on; only a path that returns false drops the message from the result.
 */
#include "test_mailer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tav::testing {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeaderSize = 190;
// Bits of the attribute word at offset 186.
constexpr int kFileAttached = 0x0010;
constexpr int kSent = 0x0008;
constexpr int kLocal = 0x0100;

std::string readAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Low byte first: 0x34 0x12 gives 0x1234. The casts keep bytes above 127 from turning negative.
// The caller must make sure offset + 1 is inside the data.
int word(const std::string& bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes[offset]) |
         (static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

// A NUL-terminated text field of the header.
std::string field(const std::string& bytes, std::size_t offset, std::size_t size) {
  const std::string raw = bytes.substr(offset, size);
  // With no NUL, find gives npos and the whole field is kept.
  return raw.substr(0, raw.find('\0'));
}

// "zone:net/node" -> {net, node}
std::pair<int, int> netNode(const std::string& address) {
  const auto colon = address.find(':');
  const auto slash = address.find('/');
  // "2:5020/100" gives {5020, 100}. std::stoi throws when no number follows the colon or slash.
  return {std::stoi(address.substr(colon + 1, slash - colon - 1)),
          std::stoi(address.substr(slash + 1))};
}

}  // namespace

void TestMailer::addBoard(const std::string& address, const std::string& netDir,
                          const std::string& inDir) {
  boards_[address] = {netDir, inDir};
}

std::vector<Delivery> TestMailer::deliverAll() {
  std::vector<Delivery> deliveries;
  for (const auto& [address, board] : boards_) {
    // Paths are collected first because messages are removed during delivery. They sort as text,
    // so 10.msg comes before 2.msg.
    std::vector<fs::path> messages;
    for (const auto& entry : fs::directory_iterator(board.netDir)) {
      if (entry.path().extension() == ".msg") messages.push_back(entry.path());
    }
    std::sort(messages.begin(), messages.end());
    for (const fs::path& message : messages) {
      SCOPED_TRACE(message.string());
      Delivery delivery;
      if (deliverMessage(address, message.string(), delivery)) deliveries.push_back(delivery);
      // Removed even after a failed delivery, so a later call does not report it again.
      fs::remove(message);
    }
  }
  return deliveries;
}

bool TestMailer::deliverMessage(const std::string& address, const std::string& path,
                                Delivery& delivery) {
  const std::string bytes = readAll(path);
  EXPECT_NE(fs::path(path).stem(), "1") << "1.msg is never exported";
  // Also guarantees that the fixed header offsets read below exist.
  if (bytes.size() <= kHeaderSize || bytes.back() != '\0') {
    ADD_FAILURE() << "not a stored message";
    return false;
  }
  delivery.subject = field(bytes, 0, 36);
  EXPECT_EQ(field(bytes, 36, 36), delivery.subject);
  const std::string attached = field(bytes, 72, 72);
  delivery.attribute = word(bytes, 186);
  EXPECT_EQ(delivery.attribute & (kFileAttached | kLocal | kSent), kFileAttached | kLocal);
  // A full 72 bytes would mean the field has no terminating NUL.
  EXPECT_LE(attached.size(), 71u);
  const std::string text = bytes.substr(kHeaderSize);
  const auto end = text.find('\r');
  EXPECT_EQ(text.rfind("\x01INTL ", 0), 0u) << "the INTL line comes first";
  // Skips the six bytes of "\x01INTL "; the destination comes first, then the origin.
  const std::string intl = text.substr(6, end - 6);
  delivery.to = intl.substr(0, intl.find(' '));
  delivery.from = intl.substr(intl.find(' ') + 1);
  EXPECT_EQ(delivery.from, address) << "sent from the board whose net directory holds it";
  EXPECT_EQ(netNode(delivery.to), std::make_pair(word(bytes, 174), word(bytes, 166)));
  EXPECT_EQ(netNode(delivery.from), std::make_pair(word(bytes, 172), word(bytes, 168)));
  const auto target = boards_.find(delivery.to);
  if (target == boards_.end() || !fs::is_regular_file(attached)) {
    ADD_FAILURE() << "no board " << delivery.to << " or no file " << attached;
    return false;
  }
  delivery.fileName = fs::path(attached).filename().string();
  // The name is appended directly, so inDir must end in a slash.
  fs::copy_file(attached, target->second.inDir + delivery.fileName,
                fs::copy_options::overwrite_existing);
  // The literal is split because the F would otherwise be read as part of the hex escape.
  if (killSentFiles_ && text.find("\x01"
                                  "FLAGS KFS") != std::string::npos)
    fs::remove(attached);
  return true;
}

}  // namespace tav::testing
