#pragma once
// What a board's net directory holds after a run: the stored messages' names
// and attached files, in message number order.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tav::testing {

struct StoredMessage {
  std::string name;      // "TAVREL IBBS"
  std::string attached;  // the attached file's name
  bool operator==(const StoredMessage&) const = default;
};

inline std::vector<StoredMessage> storedMessages(const std::string& netDir) {
  std::vector<std::pair<int, StoredMessage>> found;
  for (const auto& entry : std::filesystem::directory_iterator(netDir)) {
    if (entry.path().extension() != ".msg") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::string name = bytes.substr(0, 36).c_str();
    const std::string subject = bytes.substr(72, 72).c_str();
    found.push_back({std::stoi(entry.path().stem().string()),
                     {name, std::filesystem::path(subject).filename().string()}});
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<StoredMessage> messages;
  for (const auto& [number, message] : found) messages.push_back(message);
  return messages;
}

}  // namespace tav::testing
