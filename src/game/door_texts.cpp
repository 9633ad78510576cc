/*
 * Builds the values the door runtime starts with: its texts, its settings and the status banners.
 * gameStartTexts takes the plain texts and has writeStatusTags stamp the terminal and multitasker
 * tags into their banner in place. The shell's banner is a separate string with its multitasker
 * tag already appended. Nothing is printed here, and no state is kept between calls.
 */
#include "game/door_texts.h"

#include "tav_version.h"
#include "text/text_helpers.h"

namespace tav {
namespace {

// A std::string and not a literal, so that "+" can join it to the literals below.
const std::string kCrLf = "\r\n";
const std::string kFormFeed = "\f";

// The banner until the shell puts its own there: the sysop keys on the left,
// columns 66-72 and 74-79 left for the two tags.
std::string startupBanner() {
  // The text ends in column 61, short of the first tag at 66; a longer one would be overwritten by
  // the tags.
  std::string banner = " Tavrel   Alt: H Hang up  J Shell  R Return  X Exit  -/= Time";
  banner.resize(80, ' ');
  return banner;
}

// Columns count from 1: column 66 is index 65, and a seven-character tag fills columns 66 to 72. A
// short row is first widened, so replace overwrites and never shifts what follows.
void putAt(std::string& row, std::size_t column, std::string_view text) {
  const std::size_t start = column - 1;
  if (row.size() < start + text.size()) row.resize(start + text.size(), ' ');
  row.replace(start, text.size(), text);
}

}  // namespace

DoorTexts gameDoorTexts(const DoorContext& context) {
  DoorTexts t;
  t.chatOpening = kFormFeed + kCrLf + kCrLf + "Sysop Chat Mode Entered...";
  // The blank after \xfe ends the hex escape; a hex digit there would be read as part of it.
  t.chatEndHint = "\xfe ESC to End Chat Mode" + kCrLf;
  t.chatGreeting =
      kCrLf + "Hello " + properCase(context.callerName) + ", this is the Sysop." + kCrLf;
  t.chatClosing = kCrLf + kCrLf + "Sysop Chat Mode Ended." + kCrLf;
  t.inactivityWarning = kCrLf + kCrLf + "**** Warning - User inactivity timeout in 30 seconds.";
  t.inactivityHangUp = kCrLf + "**** User inactivity timeout, Hanging Up...";
  t.stopOrPauseHint = kFormFeed + "Press S to Stop or P to Pause" + kCrLf;
  t.pauseHint = kFormFeed + "Press P to Pause" + kCrLf;
  t.pauseKey = "P";
  t.stopKey = "S";
  t.hangingUp = " Hanging Up...";
  t.carrierLost = "No Carrier, Communication Lost.";
  t.fileNotFound = kCrLf + kCrLf + "Data file not found." + kCrLf;
  t.returningToBbs = "  Returning to BBS...";
  t.timeExceededTag = "Exceeded  ";
  t.timeLimitExceeded =
      kCrLf + kCrLf + "**** Time Limit Exceeded. Call Back Tomorrow ****" + kCrLf + kCrLf;
  t.morePrompt = "More Y/n? ";
  t.moreYesKey = "Y";
  t.moreNoKey = "N";
  t.moreErase = std::string(12, '\b');
  t.statusBanner = startupBanner();
  t.pausedTag = " Paused   ";
  t.shellNotice = kCrLf + "The Sysop has shelled to DOS...";
  t.shellScreen = "Sysop DOS Shell Function:" + kCrLf + kCrLf + "Type EXIT to return to door";
  t.shellReturned = kCrLf + "The Sysop has Returned from DOS, Thanks for Waiting!";
  t.lowTimeWarning = kCrLf + "**** Warning: Less than 2 minutes remaining this call." + kCrLf;
  t.statusCaller = context.callerName;
  t.localModeTag = "Local Mode";
  t.minutesSuffix = " min. ";
  return t;
}

DoorTexts gameStartTexts(const DoorContext& context) {
  DoorTexts texts = gameDoorTexts(context);
  // Changes only this copy's banner; gameDoorTexts itself keeps giving the untagged one.
  writeStatusTags(texts.statusBanner, context.graphicsFlag, kMultitaskerTag);
  return texts;
}

DoorSettings gameDoorSettings() {
  DoorSettings s;
  // PC timer ticks, about 18.2 a second: 55 is some three seconds, and the 18 and 72 below are
  // about one and four.
  s.hangUpTicks = 55;
  s.longestPauseSeconds = 15;
  s.inactivitySeconds = 120;
  s.carrierLossPauseTicks = 18;
  s.fileNotFoundPauseTicks = 72;
  // Leaves row 24 to the status banner.
  s.windowRows = 23;
  s.watchCarrier = true;
  // The background times 16 plus the foreground: 1 * 16 + 11 = 27.
  s.statusAttribute = 27;  // bright cyan on blue
  s.clockRunning = true;
  s.shellCursorRow = 5;
  s.sysopMayReturn = true;
  // Goes with the "Less than 2 minutes" of lowTimeWarning; change the two together.
  s.lowTimeWarningSeconds = 120;
  s.sysopTimeKeys = true;
  s.builtInChatBarred = false;  // barred once the door runs: F10 is the game's chat
  s.statusArea = true;
  s.lineRateColumn = 42;
  s.avatar = true;
  return s;
}

void writeStatusTags(std::string& banner, std::string_view graphicsFlag,
                     std::string_view multitaskerTag) {
  // Compared as text, character by character: "3" counts as AVT, but "10" sorts before "2" and
  // gets no terminal tag, as does an empty flag.
  if (graphicsFlag == "0")
    putAt(banner, 66, "(ASCII)");
  else if (graphicsFlag == "1")
    putAt(banner, 66, " (ANSI)");
  else if (graphicsFlag >= "2")
    putAt(banner, 66, "  (AVT)");
  // Cut to six characters, so the tag stays within columns 74 to 79.
  if (!multitaskerTag.empty()) putAt(banner, 74, multitaskerTag.substr(0, 6));
}

// The name and release fill the first 22 columns, whatever the release's
// length.
std::string shellStatusBanner() {
  std::string banner = " Tavrel " TAV_VERSION;
  // " Tavrel " takes 8 of the 22 columns, so a release longer than 14 characters is cut and the
  // keys after it stay in place.
  banner.resize(22, ' ');
  return banner + "[F1]=Exit  [F2]=Hang Up  [F10]=Chat             " + std::string(kMultitaskerTag);
}

}  // namespace tav
