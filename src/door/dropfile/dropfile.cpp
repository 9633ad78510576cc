// The drop file the board wrote for this call, in any of the layouts the
// door knows, read into the door context.

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/dropfile/context.h"
#include "platform/failure.h"
#include "platform/file_lookup.h"
#include "platform/files.h"
#include "text/number_text.h"
#include "text/stored_text.h"
#include "text/text_helpers.h"

namespace tav {

int dropFileNumber(std::string_view text) {
  const ScannedNumber n =
      scanNumber(text, {.blanks = LeadingBlanks::kSpaces, .sign = true, .limit = 1'000'000'000});
  return static_cast<int>(n.value());
}

GraphicsLevel DoorContext::graphicsLevel() const {
  return static_cast<GraphicsLevel>(std::clamp(dropFileNumber(graphicsFlag), 0, 2));
}

namespace {

// A drop file is a few hundred bytes; anything past the first 64 KiB is
// junk, and a line longer than a DOS line could be is cut there.
constexpr std::size_t kMostBytesRead = 64 * 1024;
constexpr std::size_t kLongestLine = 255;
constexpr std::size_t kPcboardBlock = 127;
const char* const kPastEnd = "Input past end of file";

using enum DropFileType;

// The lines of a text drop file, LF or CR LF (or a lone CR) ending each.
// Asking for a line the board left out is the end-of-file failure, naming
// the file and the line, so the sysop knows what the board left out.
class DropLines {
 public:
  DropLines(std::string_view content, std::string source) : source_(std::move(source)) {
    const auto dosEnd = content.find('\x1a');
    content = content.substr(0, dosEnd);
    std::size_t pos = 0;
    while (pos < content.size()) {
      std::size_t end = pos;
      while (end < content.size() && content[end] != '\r' && content[end] != '\n') ++end;
      lines_.emplace_back(content.substr(pos, std::min(end - pos, kLongestLine)));
      if (end < content.size() && content[end] == '\r') ++end;
      if (end < content.size() && content[end] == '\n') ++end;
      pos = end;
    }
  }
  /// Line n, counted from 1.
  const std::string& operator[](std::size_t n) const {
    if (n == 0 || n > lines_.size()) {
      throw DropFileFailure(std::string(kPastEnd) + ": " + source_ + ", line " + std::to_string(n));
    }
    return lines_[n - 1];
  }
  /// Line n, or empty when the board wrote a shorter file.
  std::string optional(std::size_t n) const { return n <= lines_.size() ? (*this)[n] : ""; }
  /// True when the board wrote line n.
  bool has(std::size_t n) const { return n >= 1 && n <= lines_.size(); }

 private:
  std::string source_;
  std::vector<std::string> lines_;
};

std::string lastCharacter(const std::string& text) {
  return text.empty() ? "" : text.substr(text.size() - 1);
}

// The numeric value of a text as the board's numbers are read: blanks, sign,
// digits, a fraction rounded half to even; no digits gives 0. Held in 32 bits.
std::int32_t numberOf(std::string_view text) {
  const std::string t = std::string(trim(text));
  const double value = std::nearbyint(std::strtod(t.c_str(), nullptr));
  if (!(value > -2147483648.0)) return t.empty() || value != value ? 0 : INT32_MIN;
  return value < 2147483647.0 ? static_cast<std::int32_t>(value) : INT32_MAX;
}

// The layout comes from the file's own name: a directory such as
// /bbs/pcboard/node1/ says nothing about what the board wrote inside it.
std::string_view fileNameOf(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

DropFileType typeForName(std::string_view upper) {
  DropFileType type = kNone;
  const auto has = [&](const char* part) { return upper.find(part) != std::string_view::npos; };
  if (has("DORINFO")) type = kDorinfo;
  if (has("DOOR.SYS")) type = kDoorSys;
  if (upper.ends_with("INFO.BBS")) type = kInfoBbs;
  if (has("CALLINF")) type = kCallinfo;
  if (has("SF") && has(".DAT")) type = kSfdoors;
  if (has("CHAIN.TXT")) type = kChainTxt;
  if (has("PCBOARD")) type = kPcboard;
  if (has("DOBBS.BAT")) type = kDobbs;
  // Today's boards write DOOR32.SYS; its test comes last, so it wins.
  if (has("DOOR32.SYS")) type = kDoor32;
  return type;
}

void readDorinfo(const DropLines& line, DoorContext& c) {
  c.bbsName = line[1];
  c.portNumber = lastCharacter(line[4]);
  c.baudText = line[5];
  c.callerName = line[7] + " " + line[8];
  c.graphicsFlag = line[10];
  c.securityLevel = line[11];
  c.minutesLeft = line[12];
}

void readDoorSys(const DropLines& line, DoorContext& c) {
  c.portNumber = line[1].size() >= 4 ? line[1].substr(3, 1) : "";
  c.baudText = line[2] + " Baud";
  c.callerName = line[10];
  // Line 11 is the caller's city: the status row shows "name of city".
  c.callerLocation = line.optional(11);
  c.callerAlias = line.optional(36);  // the 52-line form only
  c.securityLevel = line[15];
  c.minutesLeft = line[19];
  c.graphicsFlag = line[20] == "GR" || line[20] == "RIP" ? "1" : "";
}

void readInfoBbs(const DropLines& line, DoorContext& c) {
  c.callerName = line[1];
  c.baudText = line[2];
  c.portNumber = line[3];
  c.securityLevel = line[4];
  if (line[5] == "TRUE") c.portNumber = "0";
  c.minutesLeft = line[7];
  c.graphicsFlag = line[8] == "TRUE" ? "1" : "";
}

void readCallinfo(const DropLines& line, DoorContext& c) {
  c.callerName = line[1];
  const std::string code = std::to_string(numberOf(line[2]));
  const char* const speeds[] = {"300 Baud", "1200 Baud", "9600 Baud", "2400 Baud"};
  const bool known = code.size() == 1 && code[0] >= '1' && code[0] <= '4';
  c.baudText = known ? speeds[code[0] - '1'] : code;
  c.minutesLeft = line[5];
  c.graphicsFlag = line[6] == "MONO" ? "" : "1";
  c.portNumber = lastCharacter(line[29]);
  if (line[28] == "LOCAL") c.portNumber = "0";
}

void readSfdoors(const DropLines& line, DoorContext& c) {
  c.callerName = line[2];
  c.baudText = line[5] + " Baud";
  c.portNumber = line[6];
  c.minutesLeft = line[7];
  c.graphicsFlag = line[10] == "TRUE" ? "1" : "";
}

void readChainTxt(const DropLines& line, DoorContext& c) {
  c.callerAlias = line[2];
  c.callerName = line[3];
  c.securityLevel = line[11];
  c.graphicsFlag = line[14];
  const std::int32_t minutes = numberOf(line[16]) / 60;
  c.minutesLeft = (minutes >= 0 ? " " : "") + std::to_string(minutes);
  c.baudText = line[20];
  c.portNumber = line[21];
}

void readDobbs(const DropLines& line, DoorContext& c) {
  const std::vector<std::string> words = splitWords(line[1], 3, ' ');
  c.baudText = words.size() >= 2 ? words[1] : "";
  c.portNumber = words.size() >= 3 ? words[2] : "";
  c.callerName = "Unknown";
  c.callerLocation = "";
  c.graphicsFlag = "1";
  c.minutesLeft = "180";
  c.securityLevel = "32768";
}

void readDoor32(const DropLines& line, DoorContext& c) {
  c.commType = numberOf(line[1]);
  c.commHandle = numberOf(line[2]);
  // A "local" comm type that names a handle is a board that runs the door
  // for a remote caller (WWIV writes 0 and the caller's socket, and puts the
  // caller on the door's standard streams): never local play.
  c.portNumber = c.commType == 0 && c.commHandle == 0 ? "0" : "1";
  c.baudText = std::string(trim(line[3])) + " Baud";
  c.callerName = line[6];
  c.callerAlias = line[7];
  c.securityLevel = std::string(trim(line[8]));
  c.minutesLeft = std::string(trim(line[9]));
  // RIP and MaxGraphics terminals understand ANSI; AVATAR is level 2.
  const std::int32_t emulation = numberOf(line[10]);
  c.graphicsFlag = emulation == 1 || emulation == 3 || emulation == 4 ? "1"
                   : emulation == 2                                   ? "2"
                                                                      : "";
}

void readPcboard(std::string_view block, const std::string& source, DoorContext& c) {
  if (block.size() < kPcboardBlock) {
    throw DropFileFailure(std::string(kPastEnd) + ": " + source + ", " +
                          std::to_string(block.size()) + " of " + std::to_string(kPcboardBlock) +
                          " bytes");
  }
  const auto field = [&](std::size_t position, std::size_t length) {
    return std::string(block.substr(position - 1, length));
  };
  c.graphicsFlag = field(12, 1) == "Y" ? "1" : "";
  c.baudText = std::string(trimRight(field(19, 5), " "));
  c.callerName = std::string(trimRight(field(85, 25), " "));
  c.minutesLeft = numberText(static_cast<std::int16_t>(static_cast<unsigned char>(block[109])));
  c.portNumber = field(126, 1);
}

void readTextLayout(DropFileType type, const DropLines& lines, DoorContext& c) {
  switch (type) {
    case kDorinfo:
      return readDorinfo(lines, c);
    case kDoorSys:
      return readDoorSys(lines, c);
    case kInfoBbs:
      return readInfoBbs(lines, c);
    case kCallinfo:
      return readCallinfo(lines, c);
    case kSfdoors:
      return readSfdoors(lines, c);
    case kChainTxt:
      return readChainTxt(lines, c);
    case kDobbs:
      return readDobbs(lines, c);
    case kDoor32:
      return readDoor32(lines, c);
    default:
      return;
  }
}

// A node number as both layouts write it: decimal digits, 1 or more. Node
// 0, -1, "NaN", "0x10" or a path are none: they must not take another
// node's monitor socket.
void readNodeNumber(const std::string& text, DoorContext& c) {
  constexpr int kMostNodes = 65535;
  const std::string t = std::string(trim(text));
  if (t.empty()) return;  // none given
  if (const auto node = wholeNumber(t, kMostNodes); node && *node >= 1) {
    c.nodeNumber = static_cast<int>(*node);
    return;
  }
  c.nodeNumber = -1;
  c.nodeNumberText = printableText(text);
}

// What only the node monitor shows: the node number and the caller's city,
// where the layout has them. Lines a board leaves out are no failure here.
void readMonitorFacts(DropFileType type, const DropLines& line, const std::string& upperPath,
                      DoorContext& c) {
  if (type == kDoor32 && line.has(11)) readNodeNumber(line[11], c);
  if (type == kDoorSys && line.has(4)) readNodeNumber(line[4], c);
  if (type == kDoorSys && line.has(11)) c.callerCity = line[11];
  if (type == kDorinfo) {
    // DORINFO1.DEF is node 1's; a plain DORINFO.DEF is node 1 as well.
    const auto at = upperPath.rfind("DORINFO") + 7;
    const char digit = at < upperPath.size() ? upperPath[at] : '1';
    c.nodeNumber = digit >= '1' && digit <= '9' ? digit - '0' : 1;
    if (line.has(9)) c.callerCity = line[9];
  }
}

const char* const kKnownNames =
    "The door reads DOOR32.SYS, DOOR.SYS, DORINFO*.DEF, CHAIN.TXT, CALLINFO.BBS, "
    "SFDOORS.DAT, PCBOARD.SYS, DOBBS.BAT and *INFO.BBS, known by the file's name.";

// Where a relative drop-file path was looked for: the door's directory,
// which need not be the board's.
std::string lookedIn(const std::string& path) {
  if (path.starts_with('/')) return "";
  const std::string here = currentDirectory();
  return " (looked in " + (here.empty() ? "?" : here) + "/)";
}

std::string whyNoFile(const std::string& path) {
  if (directoryExists(path)) return "It is a directory, not a file" + lookedIn(path) + ".";
  return "No such file" + lookedIn(path) + ".";
}

std::string notFoundMessage(std::string_view path) {
  return "ERROR: " + std::string(path) + " not found or BBS type not recognized.";
}

// The fields a drop file does not name start empty, unlike local play.
DoorContext emptyContext() {
  DoorContext c;
  c.callerName = c.callerLocation = c.baudText = c.portNumber = "";
  c.graphicsFlag = c.minutesLeft = c.securityLevel = "";
  return c;
}

}  // namespace

DoorContext parseDropFile(std::string_view path, std::string_view bytes, std::string_view shownAs) {
  DoorContext c = emptyContext();
  c.dropFilePath = upperCase(path);
  c.dropFileType = typeForName(fileNameOf(c.dropFilePath));
  if (c.dropFileType == kNone) throw DropFileFailure(notFoundMessage(path) + " " + kKnownNames);
  const std::string source(shownAs.empty() ? path : shownAs);
  if (c.dropFileType == kPcboard)
    readPcboard(bytes.substr(0, kPcboardBlock), source, c);
  else {
    const DropLines lines(bytes.substr(0, kMostBytesRead), source);
    readTextLayout(c.dropFileType, lines, c);
    readMonitorFacts(c.dropFileType, lines, c.dropFilePath, c);
  }
  // The board fills these from what the caller typed at sign-up; the door
  // shows and stores them, so no terminal code in them reaches a screen.
  for (std::string* text : {&c.callerName, &c.callerAlias, &c.callerLocation})
    *text = printableText(*text);
  c.dropFileRead = true;
  return c;
}

DoorContext readDropFile(std::string_view commandTail) {
  const std::string path = std::string(trim(commandTail));
  if (path.empty()) return DoorContext{};
  // The sysop sees the path as the board gave it (on Linux its case is part
  // of the name), with the reason after it. The upper-cased path only picks
  // the layout; the file is opened under the name the board gave, matched
  // case-insensitively.
  if (!regularFileExists(path))
    throw DropFileFailure(notFoundMessage(path) + " " + whyNoFile(path));
  const DropFileType type = typeForName(fileNameOf(upperCase(path)));
  if (type == kNone) throw DropFileFailure(notFoundMessage(path) + " " + kKnownNames);
  std::string content;
  try {
    content = readFileHead(path, type == kPcboard ? kPcboardBlock : kMostBytesRead);
  } catch (const Failure& failure) {
    // There but unreadable: the cause tells the sysop what to mend.
    throw DropFileFailure(notFoundMessage(path) + " " + failureText(failure) + lookedIn(path));
  }
  return parseDropFile(path, content, resolvePath(path));
}

void useCallerAlias(DoorContext& context) {
  if (context.dropFileRead && context.callerAlias.find_first_not_of(' ') != std::string::npos)
    context.callerName = context.callerAlias;
}

}  // namespace tav
