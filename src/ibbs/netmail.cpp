#include "ibbs/netmail.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "ibbs/run_context.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/kill_point.h"
#include "platform/process_gone.h"

namespace tav {

namespace {

constexpr std::size_t kHeaderSize = 190;
// The tosser reads 71 characters of the subject and splits it at blanks and
// commas; a longer or split path would lose the attached file.
constexpr std::size_t kMaxSubject = 71;
// 1.msg is the highwater-mark slot of a *.msg area, never exported.
constexpr int kFirstNumber = 2;
constexpr int kLastNumber = 9999;
constexpr int kTooManyFiles = 67;
constexpr int kBadFileNameOnly = 64;

constexpr std::string_view kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void putText(std::string& header, std::size_t offset, std::size_t size, std::string_view text) {
  header.replace(offset, std::min(size, text.size()), text.substr(0, size));
}

void putWord(std::string& header, std::size_t offset, std::int32_t value) {
  header[offset] = static_cast<char>(value & 0xFF);
  header[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

std::string twoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

std::string messageHeader(std::string_view name, std::string_view subject,
                          const NetworkAddress& from, const NetworkAddress& to,
                          std::string_view packetStatus, const LocalTime& written) {
  std::string header(kHeaderSize, '\0');
  putText(header, 0, 35, name);      // from user name, NUL-terminated
  putText(header, 36, 35, name);     // to user name
  putText(header, 72, 72, subject);  // 72 characters fill it without a NUL
  putText(header, 144, 19, netmailDateText(written));
  putWord(header, 166, to.node);
  putWord(header, 168, from.node);
  putWord(header, 172, from.net);
  putWord(header, 174, to.net);
  // Zones stay 0 in the header: the INTL line carries them.
  putWord(header, 186, netmailAttribute(packetStatus));
  return header;
}

std::string kludge(std::string_view line) { return '\x01' + std::string(line); }

std::string messageText(const NetworkAddress& from, const NetworkAddress& to) {
  std::string text = kludge("INTL " + addressText(to) + " " + addressText(from)) + '\r';
  text += kludge("FLAGS KFS");
  // A point line must not run on from FLAGS KFS, which has no CR of its own.
  if (from.point != 0) text += '\r' + kludge("FMPT " + std::to_string(from.point));
  if (to.point != 0) text += '\r' + kludge("TOPT " + std::to_string(to.point));
  if (from.point != 0 || to.point != 0) text += '\r';
  text += '\0';
  return text;
}

void checkSubject(const std::string& subject) {
  if (subject.size() > kMaxSubject || subject.find_first_of(" ,") != std::string::npos) {
    throw Failure(kBadFileNameOnly, "attached file \"" + subject +
                                        "\": the tosser needs at most 71 characters, no blank "
                                        "or comma");
  }
}

// The message's work file: under a name the tosser never reads (it takes
// only *.msg) that holds the writer's process id.
constexpr std::string_view kWorkFilePrefix = ".tavibbs-";
constexpr std::string_view kWorkFileSuffix = ".tmp";

// The message under its work file's name, on disk before it gets its number:
// a power cut after the link must not leave the mailer an empty message.
// A batch flushes its messages together instead (`flush` false).
std::string writeTemporary(const std::string& dir, const std::string& bytes, bool flush = true) {
  static std::atomic<int> serial = 0;
  std::string path = dir + std::string(kWorkFilePrefix) + std::to_string(::getpid()) + "-" +
                     std::to_string(++serial) + std::string(kWorkFileSuffix);
  beforeFileSystemCall();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throwFileFailure(errno, path);
  try {
    writeAllBytes(fd, bytes, path);
    if (flush) {
      beforeFileSystemCall();
      if (::fsync(fd) != 0) throwFileFailure(errno, path);
    }
  } catch (...) {
    ::close(fd);
    ::unlink(path.c_str());
    throw;
  }
  beforeFileSystemCall();
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(path.c_str());
    throwFileFailure(err, path);
  }
  return path;
}

// link(2) fails when the name exists, so two writers never share a number.
// The search starts at `first`: a run that writes many messages goes on
// after its last one instead of trying every number it has used.
int linkToFreeNumber(const std::string& dir, const std::string& temporary, int first) {
  for (int from : {first, kFirstNumber}) {
    for (int n = from; n <= kLastNumber; ++n) {
      const std::string name = dir + std::to_string(n) + ".msg";
      if (::link(temporary.c_str(), name.c_str()) == 0) return n;
      if (errno != EEXIST) throwFileFailure(errno, name);
    }
    if (from == kFirstNumber) break;
  }
  throw Failure(kTooManyFiles, "no free message number up to 9999 in " + dir);
}

// The configured net directory, found case-insensitively, ending in "/".
std::string netDirectory(const RunContext& run) {
  std::string configured = directoryPath(run.config.netDirectory);
  if (configured.size() > 1) configured.pop_back();
  std::string dir = resolvePath(configured);
  if (!directoryExists(dir)) throw Failure(kPathNotFound, "net directory " + dir);
  return dir.back() == '/' ? dir : dir + "/";
}

}  // namespace

// The tosser and the mailer run elsewhere: the file is named from the root.
std::string attachedFilePath(std::string_view attachedFile) {
  std::string found = resolvePath(attachedFile);
  if (!found.empty() && found[0] == '/') return found;
  return std::filesystem::absolute(found).lexically_normal().string();
}

std::uint16_t netmailAttribute(std::string_view packetStatus) {
  if (packetStatus == "AHOLD") return 0x0391;
  if (packetStatus == "ACRASH") return 0x0193;
  return 0x0191;
}

std::string netmailDateText(const LocalTime& time) {
  const int month = time.month >= 1 && time.month <= 12 ? time.month : 1;
  return twoDigits(time.day) + " " + std::string(kMonths[month - 1]) + " " + twoDigits(time.year) +
         "  " + twoDigits(time.hour) + ":" + twoDigits(time.minute) + ":" + twoDigits(time.second);
}

std::string storedMessageBytes(std::string_view messageName, std::string_view subject,
                               const NetworkAddress& from, const NetworkAddress& to,
                               std::string_view packetStatus, const LocalTime& written) {
  return messageHeader(messageName, subject, from, to, packetStatus, written) +
         messageText(from, to);
}

void removeLeftoverMessages(const RunContext& run) {
  std::string configured = directoryPath(run.config.netDirectory);
  if (configured.size() > 1) configured.pop_back();
  const std::string dir = resolvePath(configured);
  if (!directoryExists(dir)) return;
  const std::string prefix = dir.back() == '/' ? dir : dir + "/";
  for (const std::string& name : listDirectory(dir)) {
    // .tavibbs-<pid>-<n>.tmp
    if (!name.starts_with(kWorkFilePrefix) || !name.ends_with(kWorkFileSuffix)) continue;
    const char* const begin = name.data() + kWorkFilePrefix.size();
    const auto dash = name.find('-', kWorkFilePrefix.size());
    if (dash == std::string::npos) continue;
    if (!processIsGone(processIdIn(begin, name.data() + dash))) continue;
    beforeFileSystemCall();
    ::unlink((prefix + name).c_str());
  }
}

namespace {

// The message's bytes, and the net directory looked up once a run: a
// coordinator writes a message for every downlink.
std::string messageFor(RunContext& run, std::string_view messageName, const NetworkAddress& to,
                       std::string_view packetStatus, std::string_view attachedFile) {
  const std::string subject = attachedFilePath(attachedFile);
  checkSubject(subject);
  if (run.netDir.empty()) run.netDir = netDirectory(run);
  return storedMessageBytes(messageName, subject, run.ownAddress, to, packetStatus,
                            run.clock.now());
}

}  // namespace

NetmailBatch::~NetmailBatch() {
  for (const Message& message : messages_) ::unlink(message.temporary.c_str());
}

void NetmailBatch::add(std::string_view messageName, const NetworkAddress& to,
                       std::string_view packetStatus, std::string_view attachedFile) {
  const std::string bytes = messageFor(run_, messageName, to, packetStatus, attachedFile);
  messages_.push_back({writeTemporary(run_.netDir, bytes, false), run_.downlinkCode});
}

void NetmailBatch::send() {
  if (messages_.empty()) return;
  std::vector<std::string> temporaries;
  for (const Message& message : messages_) temporaries.push_back(message.temporary);
  flushFilesTogether(temporaries);
  for (const Message& message : messages_) {
    run_.downlinkCode = message.downlinkCode;
    run_.nextMessageNumber = linkToFreeNumber(run_.netDir, message.temporary,
                                              std::max(kFirstNumber, run_.nextMessageNumber)) +
                             1;
  }
  flushDirectory(run_.netDir);
  for (const Message& message : messages_) {
    beforeFileSystemCall();
    ::unlink(message.temporary.c_str());
  }
  messages_.clear();
}

int writeNetmail(RunContext& run, std::string_view messageName, const NetworkAddress& to,
                 std::string_view packetStatus, std::string_view attachedFile) {
  const std::string bytes = messageFor(run, messageName, to, packetStatus, attachedFile);
  const std::string& dirWithSlash = run.netDir;
  const std::string temporary = writeTemporary(dirWithSlash, bytes);
  try {
    const int number =
        linkToFreeNumber(dirWithSlash, temporary, std::max(kFirstNumber, run.nextMessageNumber));
    run.nextMessageNumber = number + 1;
    flushDirectory(dirWithSlash);
    beforeFileSystemCall();
    ::unlink(temporary.c_str());
    return number;
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}

}  // namespace tav
