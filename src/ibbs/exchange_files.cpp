/*
 * Finds and reads received files, and sends files out by netmail or flow file as the configuration
 * selects. Lookups use a listing of the inbound directory kept in the run context, which
 * findReceived fills on first use and numberedReceived queries name by name. Outgoing files go
 * through sendFile one at a time, or are gathered by DownlinkMail::add and handed over when send()
 * is called.
 */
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

constexpr int kLastNumbered = 99;

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  // std::tolower is undefined for negative values other than EOF, which a byte above 127 would be
  // where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

std::string incomingPath(const RunContext& run, std::string_view name) {
  return directoryPath(run.config.inboundDirectory) + std::string(name);
}

std::string ibbsPath(const RunContext& run, std::string_view name) {
  // Asking for a path is enough to create the directory. An empty name gives the directory itself,
  // with its trailing backslash.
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
  // The one extra byte tells a file of exactly the limit, which passes, from one that has grown
  // past it.
  std::string bytes = readFileHead(path, kMaxReceivedFileBytes + 1);
  if (bytes.size() > kMaxReceivedFileBytes) throw tooLarge();
  return bytes;
}

std::optional<std::string> findReceived(RunContext& run, std::string_view name) {
  if (!run.incomingNames) {
    // Listed once: a league of many boards looks up each downlink's files,
    // and listing the directory for each made the run grow with the square
    // of the league.
    run.incomingNames.emplace();
    const std::string dir = directoryPath(run.config.inboundDirectory);
    // A missing directory leaves the listing present but empty, so later lookups find nothing
    // without trying the directory again.
    if (directoryExists(dir)) {
      run.incomingDir = resolvePath(dir);
      if (run.incomingDir.empty() || run.incomingDir.back() != '/') run.incomingDir += '/';
      // Moving found in the same call that lower-cases it is sound: std::move is only a cast, and
      // the key is built before the entry takes the string.
      for (std::string& found : listDirectory(dir)) {
        // The first in sorted order wins among names that differ in case
        // only, as the file layer's own lookup chooses.
        run.incomingNames->emplace(lowerCase(found), std::move(found));
      }
    }
  }
  const auto found = run.incomingNames->find(lowerCase(name));
  if (found == run.incomingNames->end()) return std::nullopt;
  // A file used up earlier in the run is gone; the listing is not told.
  std::string path = run.incomingDir + found->second;
  if (!fileExists(path)) return std::nullopt;
  return path;
}

std::vector<std::string> numberedReceived(RunContext& run, std::string_view prefix,
                                          std::string_view suffix) {
  std::vector<std::string> paths;
  // Highest number first, which chooseReceived relies on when it keeps the first non-empty file:
  // with 7 and 12 present, 12 comes before 7. Numbers carry no leading zero.
  for (int n = kLastNumbered; n >= 1; --n) {
    const std::string name = std::string(prefix) + std::to_string(n) + std::string(suffix);
    if (auto path = findReceived(run, name)) paths.push_back(std::move(*path));
  }
  return paths;
}

std::uintmax_t fileLength(std::string_view path) {
  const std::string found = resolvePath(path);
  std::error_code error;
  // The error_code form does not throw for a file system error, so the failure is raised below
  // with the resolved path.
  const std::uintmax_t length = std::filesystem::file_size(found, error);
  if (error) throwFileFailure(error.value(), found);
  return length;
}

std::vector<Downlink> downlinksAt(RunContext& run, LocationCode locationCode) {
  // Set before the read, so a failure in the hub configuration is logged under the caller's step.
  run.locationCode = locationCode;
  return readDownlinks(run.hubConfigFile);
}

void sendFile(RunContext& run, std::string_view messageName, const NetworkAddress& to,
              std::string_view packetStatus, std::string_view attachedFile) {
  // The message name is used for netmail only; a flow file entry needs just the address, status
  // and file.
  if (run.config.mailerLink == MailerLink::kFlowFiles) {
    listInFlowFile(run, to, packetStatus, attachedFile);
  } else {
    writeNetmail(run, messageName, to, packetStatus, attachedFile);
  }
}

void mailDownlink(RunContext& run, const Downlink& downlink, std::string_view subject,
                  std::string_view attachedFile) {
  sendFile(run, subject, parseNetworkAddressIn(downlink.address, run.hubConfigFile),
           downlink.packetStatus, attachedFile);
}

void DownlinkMail::add(const Downlink& downlink, std::string_view subject,
                       std::string attachedFile) {
  letters_.push_back({downlink, std::string(subject), std::move(attachedFile)});
}

void DownlinkMail::send() {
  if (run_.config.mailerLink == MailerLink::kFlowFiles) {
    for (const Letter& letter : letters_) {
      // Set for each letter so that an error record names the downlink being handled.
      run_.downlinkCode = letter.downlink.code;
      mailDownlink(run_, letter.downlink, letter.subject, letter.attachedFile);
    }
  } else {
    // All addresses are parsed before batch.send() is reached, so one that fails to parse stops
    // the run short of it. In the flow file branch, letters ahead of a failing one have already
    // been listed.
    NetmailBatch batch(run_);
    for (const Letter& letter : letters_) {
      run_.downlinkCode = letter.downlink.code;
      batch.add(letter.subject, parseNetworkAddressIn(letter.downlink.address, run_.hubConfigFile),
                letter.downlink.packetStatus, letter.attachedFile);
    }
    batch.send();
  }
  // Reached only when nothing threw; a second send() then does not repeat these letters.
  letters_.clear();
}

}  // namespace tav
