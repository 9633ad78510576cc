/*
 * Builds the numbered texts and numbered options the door works with, and later edits one of those
 * texts in place. The caller's details come from the door context, so that must be filled before
 * the messages are built. The status row is built as message 24, and the tags are then written
 * over its blank columns.
 */
#include <string>

#include "door/dropfile/context.h"
#include "door/helpers.h"

namespace tav {
namespace {

const std::string kCrLf = "\r\n";
const std::string kFormFeed = "\f";

// The upper status row until the game puts its own there: the sysop keys
// on the left, columns 66-72 and 74-79 left for the two tags.
std::string statusBanner() {
  std::string banner = " Tavrel   Alt: H Hang up  J Shell  R Return  X Exit  -/= Time";
  // The text ends at column 61, so the padding leaves both tag areas blank.
  banner.resize(80, ' ');
  return banner;
}

// Columns count from 1, so 0 is not allowed. A row too short for the text grows with blanks first,
// since replace() throws when its start lies past the end.
void putAt(std::string& row, std::size_t column, std::string_view text) {
  const std::size_t start = column - 1;
  if (row.size() < start + text.size()) row.resize(start + text.size(), ' ');
  row.replace(start, text.size(), text);
}

}  // namespace

DoorMessages gameDoorMessages(const DoorContext& context) {
  DoorMessages m;
  m[1] = kFormFeed + kCrLf + kCrLf + "Sysop Chat Mode Entered...";
  // The blank after \xfe also ends the hex escape, which would otherwise take in the E of ESC.
  m[2] = "\xfe ESC to End Chat Mode" + kCrLf;
  m[3] = kCrLf + "Hello " + doorProperCase(context.callerName) + ", this is the Sysop." + kCrLf;
  m[6] = kCrLf + kCrLf + "Sysop Chat Mode Ended." + kCrLf;
  m[7] = kCrLf + kCrLf + "**** Warning - User inactivity timeout in 30 seconds.";
  m[8] = kCrLf + "**** User inactivity timeout, Hanging Up...";
  m[9] = "ERROR: ";
  m[10] = kFormFeed + "Press S to Stop or P to Pause" + kCrLf;
  m[11] = kFormFeed + "Press P to Pause" + kCrLf;
  m[12] = "P";
  m[13] = "S";
  m[14] = " Hanging Up...";
  m[15] = "No Carrier, Communication Lost.";
  m[16] = kCrLf + kCrLf + "Data file not found." + kCrLf;
  m[17] = "  Returning to BBS...";
  m[18] = "Exceeded  ";
  m[19] = kCrLf + kCrLf + "**** Time Limit Exceeded. Call Back Tomorrow ****" + kCrLf + kCrLf;
  m[20] = "More Y/n? ";
  m[21] = "Y";
  m[22] = "N";
  m[23] = std::string(12, '\b');
  m[24] = statusBanner();
  m[25] = " Paused   ";
  m[26] = kCrLf + "The Sysop has shelled to DOS...";
  m[27] = "Sysop DOS Shell Function:" + kCrLf + kCrLf + "Type EXIT to return to door";
  m[28] = kCrLf + "The Sysop has Returned from DOS, Thanks for Waiting!";
  m[29] = kCrLf + "**** Warning: Less than 2 minutes remaining this call." + kCrLf;
  // Taken as it stands at this call, so useCallerAlias() has to run earlier for the alias to show.
  m[30] = context.callerName;
  m[31] = context.callerLocation;
  m[32] = context.baudText;
  m[33] = context.portNumber;
  m[34] = context.graphicsFlag;
  m[35] = context.minutesLeft;
  m[36] = "Local Mode";
  m[37] = " min. ";
  return m;
}

// Position is the option number: inserting a value shifts all later ones. Option 19, the AVATAR
// switch, is 1 here.
DoorOptions gameDoorOptions() {
  // Index 0 is unused so that the numbers read as in the table.
  return DoorOptions{0, 55, 15, 120, 18, 72, 23, 1, 27, 1, 0, 5, 1, 120, 1, 0, 0, 1, 42, 1, -1};
}

void writeStatusTags(DoorMessages& messages, std::string_view graphicsFlag,
                     std::string_view multitaskerTag) {
  std::string& row = messages[24];
  // The flag is compared as text, so "10" sorts before "2" and, like an empty flag, writes no tag.
  // All three tags are seven wide, so a new one fully covers the last.
  if (graphicsFlag == "0")
    putAt(row, 66, "(ASCII)");
  else if (graphicsFlag == "1")
    putAt(row, 66, " (ANSI)");
  else if (graphicsFlag >= "2")
    putAt(row, 66, "  (AVT)");
  // Six characters from column 74 end at 79, which keeps the row at 80.
  if (!multitaskerTag.empty()) putAt(row, 74, multitaskerTag.substr(0, 6));
}

}  // namespace tav
