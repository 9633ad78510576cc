/*
 * Runs a call from start-up to the return to the BBS. runShell repeats the start-up until it
 * finishes without a chat breaking in, then controlRoom loops over lookup, title, menu and one
 * action. ShellState passes through these steps and carries name, configuration, figures and last
 * key between them, so shellStartUp must fill it first. A game calls back through shellHooks for
 * the daily limit and the recording of its pay. The date is taken afresh at each check, while the
 * month code stays as start-up set it.
 */
#include "game/shell.h"

#include <algorithm>
#include <vector>

#include "door/door.h"
#include "door/dropfile/context.h"
#include "game/door_texts.h"
#include "game/league_features.h"
#include "game/top_ten.h"
#include "gamedata/game_config.h"
#include "gamedata/game_date.h"
#include "platform/file_lookup.h"
#include "platform/files.h"
#include "text/pc_colours.h"
#include "text/stored_text.h"
#include "text/text_helpers.h"

namespace tav {
namespace {

constexpr int kNameLength = 17;
// The Control Room box holds items of 72 characters: "Q)uit to " and 63 of
// the board's name. A longer name is cut in the menu item.
constexpr std::size_t kBoardNameShown = 63;
constexpr int kNoticePause = 36;  // ticks, about two seconds
const std::string kPressAnyKey = "Press any key to continue";

// After an action: with a new caller lookup, or the title alone.
enum class Next { kBackToTitle, kTitleOnly };

std::string today() { return doorDateText(); }

void centredAt(int row, int foreground, std::string_view text) {
  doorColor(foreground, kBlack);
  doorPrintCentred(row, text);
}

void waitForKey(ShellState& shell) { shell.lastKey = doorGetKey(); }

void refuseWithoutAnsi() {
  doorCls();
  doorPrintAt(1, 1, "Sorry, you need ANSI capabilities to run this door.");
  while (doorGetKey() != "\r") {
  }
  doorReturnToBbs();
}

void settlePlayerName(ShellState& shell) {
  // Both ways of getting a name end in storableText, the form the score file lookup compares, so
  // the caller is found again under the same key at the next call.
  if (doorCall().callerName == "Unknown") {
    doorCls();
    doorColor(kYellow, kBlack);
    doorLocate(12, 1);
    std::string typed;
    int length = kNameLength;
    doorInputLine("Local Play Detected. Enter Your Full Name ", typed, kYellow, kRed, length);
    shell.playerName = storableText(doorProperCase(printableText(typed)));
    doorTexts().statusCaller = shell.playerName + " of Here";
    return;
  }
  shell.playerName = storableText(trimRight(doorCall().callerName, " "));
  doorTexts().statusCaller = shell.playerName + " of " + doorCall().callerLocation;
}

void showMonthStart(MonthStart start) {
  if (start == MonthStart::kFirstRun) return;
  if (start == MonthStart::kNewMonth) {
    doorCls();
    doorColor(kLightCyan, kBlue);
    doorPrintCentred(12,
                     "You appear to be the first this month to play. Resetting Game files.....");
  }
  // Every start-up after the first rests a moment on its notice.
  doorPause(kNoticePause);
}

void startGame(ShellState& shell) { playGame(shell.game, shellHooks(shell)); }

}  // namespace

void showTitleScreen(const ShellState& shell) {
  const GameConfig& config = shell.config;
  doorSetActivity("title");
  doorCls();
  const auto& art = titleArt();
  // The art goes first because the lines below are written over it: rows 9, 19 and 20 lie within
  // its twenty rows.
  for (std::size_t row = 0; row < art.size(); ++row) {
    doorPrintAt(static_cast<int>(row) + 1, 1, art[row]);
  }
  // Make-up games also count towards turnsToday, so it can pass the daily number: 5 played at 3 a
  // day shows 0, not -2.
  const int turnsLeft = std::max(0, config.turnsPerDay - shell.figures.turnsToday);
  doorLocate(19, 25);
  doorColor(kYellow, kBlack);
  doorPrint("You Have " + std::to_string(turnsLeft) + " More Turns Left Today");
  const int missed =
      missedTurns(GameDate::of(doorTimeNow()).day, config.turnsPerDay, shell.figures);
  if (missed > 0) {
    doorLocate(20, 24);
    doorColor(kLightCyan, kBlack);
    doorPrint("You Have " + std::to_string(missed) + " Missed Turns To Make Up");
  }
  if (leaguePlayActive()) {
    doorColor(kYellow, kBlack);
    doorLocate(9, 2);
    doorPrint(doorCenter("InterBBS Play is Active"));
  }
  doorPurge();
}

namespace {

int runMenu(const GameConfig& config) {
  // The order is tied to runAction, which takes 1 to 4 as the first four items and any other value
  // as quitting.
  const std::vector<std::string> items = {"P)lay Tavrel", "M)ake up Missed Turns",
                                          "I)nstructions On Play", "T)op Ten Scores",
                                          "Q)uit to " + config.bbsName.substr(0, kBoardNameShown)};
  doorSetActivity("menu");
  return doorMenu(" Control Room ", items, kLightCyan, kYellow, kBlue, 10, 2, 0);
}

void twoLineScreen(ShellState& shell, std::string_view text, int keyRow, int keyColour,
                   std::string_view keyText) {
  doorCls();
  centredAt(12, kYellow, text);
  centredAt(keyRow, keyColour, keyText);
  waitForKey(shell);
}

void makeUpTurns(ShellState& shell) {
  const GameConfig& config = shell.config;
  const MakeUpOffer offer = makeUpOffer(shell.playerName, today(), config.turnsPerDay);
  if (offer.kind == MakeUpOffer::kPlayTodayFirst) {
    twoLineScreen(shell, "You must play today's turns before playing make up days.", 22, kLightCyan,
                  kPressAnyKey);
    return;
  }
  if (offer.kind == MakeUpOffer::kNoneLeft) {
    twoLineScreen(shell, "You have played all of your turns so far this month.", 22, kLightCyan,
                  kPressAnyKey);
    return;
  }
  doorCls();
  centredAt(10, kYellow,
            "You have " + std::to_string(offer.count) + " turns to make up this month.");
  centredAt(12, kLightCyan, "Would you like to make one up now? (Y)es or (N)o");
  waitForKey(shell);
  // dailyLimit is not asked here: an offer requires today's turns to be used up, so it would
  // refuse the make-up game.
  if (shell.lastKey == "Y" || shell.lastKey == "y") startGame(shell);
}

void showInstructions(ShellState& shell) {
  doorCls();
  doorShowFile("tavdoc.ans", PagingKeys::kStopOrPause);
  doorColor(kYellow, kBlack);
  doorPrintCentred(23, kPressAnyKey);
  waitForKey(shell);
}

void updateTopTen(const ShellState& shell) {
  // The lock lasts to the end of the function, so both bulletins are written before another
  // holder, such as a node recording a game, can change them.
  SharedLock lock(GameFiles{});
  writeTopTenBulletins(shell.config, shell.monthCode);
}

void wipePayLines() {
  doorLocate(21, 36);
  doorColor(kYellow, kBlack);
  doorPrint(std::string(36, ' '));
}

void showAnsiBulletin(const std::string& name) {
  std::string result;
  if (extensionDot(name) == std::string::npos) {
    // No extension to swap for .ANS or .ASC: show the bulletin as written.
    std::string keySet = "A";
    doorDisplay(name, DisplayMode::kFile, keySet);
    return;
  }
  doorShowArt(bulletinBaseName(name), "A", result, AfterShowing::kReturn);
}

// With quitting set this does not come back: without a bulletin file the caller leaves at once,
// otherwise after the bulletin, a key and the league bulletins. doorReturnToBbs leaves through
// DoorReturn, so the prompt that follows it in the first branch is for a visit from the menu.
void topTenDisplay(ShellState& shell, bool quitting) {
  updateTopTen(shell);
  const std::string& bulletin = shell.config.ansiBulletin;
  if (!FEXIST(bulletin)) {
    doorCls();
    if (quitting) doorReturnToBbs();
    doorLocate(22, 28);
    doorColor(kYellow, kBlack);
    doorPrint(kPressAnyKey);
    waitForKey(shell);
    return;
  }
  doorCls();
  showAnsiBulletin(bulletin);
  doorColor(kYellow, kBlack);
  doorPrintAt(22, 28, kPressAnyKey);
  waitForKey(shell);
  showLeagueBulletins(shell.lastKey);
  if (quitting) {
    doorCls();
    doorReturnToBbs();
  }
}

Next runAction(ShellState& shell, int choice) {
  switch (choice) {
    case 1:
      if (dailyLimit(shell)) startGame(shell);
      return Next::kBackToTitle;
    case 2:
      makeUpTurns(shell);
      return Next::kBackToTitle;
    case 3:
      doorSetActivity("instructions");
      showInstructions(shell);
      return Next::kTitleOnly;
    case 4:
      doorSetActivity("top ten");
      topTenDisplay(shell, false);
      return Next::kBackToTitle;
    default:
      topTenDisplay(shell, true);
      return Next::kBackToTitle;
  }
}

}  // namespace

void shellStartUp(ShellState& shell) {
  if (doorGraphicsLevel() == GraphicsLevel::kAscii) refuseWithoutAnsi();
  doorCls();
  doorColor(kYellow, kBlack);
  doorPrintCentred(20, "Stand by, Loading Tavrel");
  settlePlayerName(shell);
  doorTexts().statusBanner = shellStatusBanner();
  shell.config = readGameConfig();
  // One date serves both the month code and the month check, so they agree even when midnight
  // passes during start-up.
  const GameDate date = GameDate::of(doorTimeNow());
  shell.monthCode = date.monthText();
  showMonthStart(checkMonth(GameFiles{}, date));
}

[[noreturn]] void controlRoom(ShellState& shell) {
  Next next = Next::kBackToTitle;
  for (;;) {
    // The try is inside the loop, so a ChatResume abandons the current step and the loop goes on.
    // DoorReturn and failures are not caught here, which is how the loop ends.
    try {
      if (next == Next::kBackToTitle) shell.figures = lookUpCaller(shell.playerName, today());
      next = Next::kBackToTitle;
      showTitleScreen(shell);
      next = runAction(shell, runMenu(shell.config));
    } catch (const ChatResume&) {
      // The sysop's chat ends on the title screen, without a new lookup.
      next = Next::kTitleOnly;
    }
  }
}

[[noreturn]] void runShell(ShellState& shell) {
  for (;;) {
    try {
      shellStartUp(shell);
      break;
    } catch (const ChatResume&) {
      // A chat during start-up: start up again (the month check is done).
    }
  }
  // controlRoom catches its own chats, so it stands outside the retry and a chat there does not
  // run the start-up again.
  controlRoom(shell);
}

bool dailyLimit(ShellState& shell) {
  // The score file is read again instead of using shell.figures, so a game recorded since the last
  // title counts. The menu comes here directly and the simulation through its hook.
  if (turnAllowed(shell.playerName, today(), shell.config.turnsPerDay)) return true;
  doorCls();
  centredAt(12, kYellow, "Sorry, you've already taken all of your turns today.");
  centredAt(13, kRed, "Please try again tomorrow.");
  centredAt(20, kWhite, "Press any key to continue.");
  waitForKey(shell);
  return false;
}

void recordAGame(const ShellState& shell, int pay) {
  // The date is read when the game is recorded, so one that runs past midnight counts for the new
  // day.
  RecordedGame recorded;
  // The record and the bulletins it changes land together under one lock, so
  // a node's bulletins never go back to an older score file, nor stay behind
  // it after a kill.
  recorded = recordGameWithBulletins(shell.playerName, pay, today(), shell.config, shell.monthCode);
  if (recorded.updatedExisting) {
    doorLocate(21, 26);
    doorColor(kYellow, kBlack);
    doorPrint("Your Monthly Pay Is ");
    doorLocate(21, 48);
    doorColor(kLightCyan, kBlack);
    doorPrint("$" + std::to_string(recorded.monthPay));
    doorPause(kNoticePause);
  }
  wipePayLines();
}

// The two functions look at shell when they are called, while baseDelay is copied now; startGame
// makes new hooks for each game, after the configuration has been read.
ShellHooks shellHooks(ShellState& shell) {
  ShellHooks hooks;
  hooks.dailyLimit = [&shell] { return dailyLimit(shell); };
  hooks.recordGame = [&shell](int pay) { recordAGame(shell, pay); };
  hooks.baseDelay = shell.config.baseDelay;
  return hooks;
}

}  // namespace tav
