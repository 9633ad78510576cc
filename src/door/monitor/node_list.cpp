// tavrel --nodes: every live node, one line each, for the sysop and for
// scripts (a board's web page, a status bar).

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "door/monitor/node_connection.h"
#include "door/monitor/node_tools.h"
#include "platform/write_all.h"
#include "text/cp437.h"
#include "text/number_text.h"

namespace tav::monitor {

namespace {

// Finds the nodes by the numbered entries in a folder, asks them for their facts and prints the
// answers as a table or a JSON array. An entry is only a candidate: a node is listed once it has
// answered, with this constant passed as the wait for each one. Text from the nodes stays in
// CP437, one byte per character, until a row or object is built, and leaves as UTF-8. The output
// is gathered in one string and written at the end.
constexpr std::chrono::milliseconds kAnswerWait{2000};

// Names and locations come from the board's drop file in CP437.
std::string utf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) out += cp437ToUtf8(static_cast<std::uint8_t>(c));
  return out;
}

std::string jsonText(std::string_view cp437) {
  std::string out = "\"";
  for (char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += cp437ToUtf8(byte);
    }
  }
  return out + "\"";
}

// Cut or padded to `width` characters (not bytes: the text is UTF-8).
std::string column(std::string_view cp437, std::size_t width) {
  // Cutting and padding come before the conversion, while a byte is still a character; afterwards
  // a cut could split a multi-byte one.
  std::string text(cp437.substr(0, width));
  text.resize(width, ' ');
  return utf8(text);
}

std::string rightAligned(const std::string& text, std::size_t width) {
  // Text that is too long is kept whole: 12345 in width 4 shifts its row but loses no digit.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Minutes are not carried into hours: 3725 seconds gives 62:05.
std::string idleText(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

// The widths here must match the spacing of the heading in listNodes.
std::string tableLine(const NodeFacts& f) {
  return rightAligned(std::to_string(f.node), 4) + "  " + column(f.callerName, 20) + " " +
         column(f.callerLocation, 18) + " " + column(f.line, 6) + " " +
         rightAligned(std::to_string(f.minutesLeft), 4) + "  " + column(f.activity, 13) + " " +
         rightAligned(idleText(f.idleSeconds), 6) + (f.watchers > 0 ? "  watched" : "");
}

std::string jsonObject(const NodeFacts& f) {
  return "{\"node\":" + std::to_string(f.node) + ",\"pid\":" + std::to_string(f.pid) +
         ",\"caller\":" + jsonText(f.callerName) + ",\"location\":" + jsonText(f.callerLocation) +
         ",\"line\":" + jsonText(f.line) + ",\"minutesLeft\":" + std::to_string(f.minutesLeft) +
         ",\"where\":" + jsonText(f.activity) +
         ",\"idleSeconds\":" + std::to_string(f.idleSeconds) +
         ",\"watchers\":" + std::to_string(f.watchers) + "}";
}

// The node numbers that have an entry in the folder, in order.
bool nodeNumbers(const std::string& folder, std::vector<int>& numbers, std::string& problem) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    // Success with no numbers, so the listing comes out empty with exit status 0.
    if (errno == ENOENT) return true;  // no node has ever run here
    problem = "cannot read " + folder + ": " + std::strerror(errno);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    const auto number = wholeNumber(name, std::numeric_limits<int>::max());
    if (number && *number > 0) numbers.push_back(static_cast<int>(*number));
  }
  ::closedir(dir);
  // readdir gives entries in no set order.
  std::sort(numbers.begin(), numbers.end());
  return true;
}

// An output that would block is not waited for: the listing never hangs.
void writeOut(int fd, std::string_view text) { writeAll(fd, text, 0); }

}  // namespace

int listNodes(const std::string& folder, bool json, int outFd) {
  std::vector<int> numbers;
  std::string problem;
  if (!nodeNumbers(folder, numbers, problem)) {
    writeOut(STDERR_FILENO, "tavrel: " + problem + "\n");
    return 1;
  }
  std::vector<NodeFacts> live;
  for (int number : numbers)
    if (auto facts = askNodeFacts(folder, number, kAnswerWait)) live.push_back(*facts);
  std::string out;
  // Tested before the empty case, so scripts get [] and not a sentence when no node is live.
  if (json) {
    out = "[";
    for (std::size_t i = 0; i < live.size(); ++i) out += (i ? "," : "") + jsonObject(live[i]);
    out += "]\n";
  } else if (live.empty()) {
    out = "No node is running.\n";
  } else {
    const bool terminal = ::isatty(outFd);
    const std::string heading =
        "Node  Caller               Location           Line   Left  Where           Idle";
    out = terminal ? "\x1b[1m" + heading + "\x1b[0m\n" : heading + "\n";
    for (const NodeFacts& facts : live) out += tableLine(facts) + "\n";
  }
  writeOut(outFd, out);
  return 0;
}

}  // namespace tav::monitor
