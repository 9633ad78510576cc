#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "ibbs/exchange_steps.h"
#include "ibbs/flow_file.h"
#include "ibbs/netmail.h"
#include "ibbs/network_address.h"
#include "ibbs/run_context.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "text/number_text.h"

namespace tav {

namespace {

constexpr int kOutOfMemory = 7;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// n of a name <prefix><n><suffix>, 0 when the name is not one of them.
int numberIn(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (name.size() <= prefix.size() + suffix.size() || !startsWithNoCase(name, prefix)) return 0;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  if (!startsWithNoCase(tail, suffix)) return 0;
  const std::string_view digits =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.size() > 2 || digits.front() == '0') return 0;
  return static_cast<int>(wholeNumber(digits).value_or(0));
}

}  // namespace

std::string incomingPath(const RunContext& run, std::string_view name) {
  return directoryPath(run.config.inboundDirectory) + std::string(name);
}

std::string ibbsPath(const RunContext& run, std::string_view name) {
  makeDirectory(run.path("ibbs"));
  return run.path(std::string("ibbs\\") + std::string(name));
}

std::string readReceived(std::string_view path) {
  const auto tooLarge = [&] {
    return Failure(kOutOfMemory, std::string(path) + ": larger than any league file");
  };
  // Measured first so a huge file is never read; the bounded read covers a
  // file that grows meanwhile.
  if (fileLength(path) > kMaxReceivedFileBytes) throw tooLarge();
  std::string bytes = readFileHead(path, kMaxReceivedFileBytes + 1);
  if (bytes.size() > kMaxReceivedFileBytes) throw tooLarge();
  return bytes;
}

std::vector<std::string> numberedReceived(const RunContext& run, std::string_view prefix,
                                          std::string_view suffix) {
  const std::string dir = directoryPath(run.config.inboundDirectory);
  std::vector<std::pair<int, std::string>> found;
  if (!directoryExists(dir)) return {};
  for (const std::string& name : listDirectory(dir)) {
    if (const int n = numberIn(name, prefix, suffix); n > 0) found.emplace_back(n, name);
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string foundDir = resolvePath(dir);
  if (foundDir.empty() || foundDir.back() != '/') foundDir += '/';
  std::vector<std::string> paths;
  for (const auto& [n, name] : found) paths.push_back(foundDir + name);
  return paths;
}

std::uintmax_t fileLength(std::string_view path) {
  const std::string found = resolvePath(path);
  std::error_code error;
  const std::uintmax_t length = std::filesystem::file_size(found, error);
  if (error) throwFileFailure(error.value(), found);
  return length;
}

std::vector<Downlink> downlinksAt(RunContext& run, LocationCode locationCode) {
  run.locationCode = locationCode;
  return readDownlinks(run.hubConfigFile);
}

void sendFile(RunContext& run, std::string_view messageName, const NetworkAddress& to,
              std::string_view packetStatus, std::string_view attachedFile) {
  if (run.config.mailerLink == MailerLink::kFlowFiles) {
    listInFlowFile(run, to, packetStatus, attachedFile);
  } else {
    writeNetmail(run, messageName, to, packetStatus, attachedFile);
  }
}

void mailDownlink(RunContext& run, const Downlink& downlink, std::string_view subject,
                  std::string_view attachedFile) {
  sendFile(run, subject, parseNetworkAddress(downlink.address), downlink.packetStatus,
           attachedFile);
}

}  // namespace tav
