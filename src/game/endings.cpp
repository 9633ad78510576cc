#include "game/endings.h"

#include <algorithm>
#include <string>

#include "door/door.h"
#include "game/radar.h"
#include "text/pc_colours.h"
#include "text/text_helpers.h"

namespace tav {

namespace {

// About three seconds of the PC timer.
constexpr int kEndingPauseTicks = 54;

void pauseForCaller() { doorPause(kEndingPauseTicks); }

std::string gameOverText(Ending ending, const GameState& state) {
  if (ending == Ending::border) return " GAME OVER!!! You allowed an aircraft to touch your border";
  return " GAME OVER!!! Aircraft " + doorNumText(state.closePairFirst) + " and Aircraft " +
         doorNumText(state.closePairSecond) + " are too close.";
}

void showGameOver(Ending ending, const GameState& state) {
  doorPrintCentred(21, gameOverText(ending, state));
  doorColor(kLightCyan, kBlack);
  doorPrintCentred(23, "Press any key to continue");
  doorGetKey();
}

void showSuccess() {
  doorColor(kYellow, kBlack);
  doorPrintCentred(22, "CONGRATULATIONS!!! You have safely landed all the aircraft!");
  pauseForCaller();
}

}  // namespace

int gamePay(const GameState& state) {
  int bonus = state.landed == state.aircraftCount ? 100 : 0;
  return std::max(100 * state.landed + bonus - 5 * state.moves, 0);
}

void showEnding(Ending ending, const GameState& state) {
  drawRadar(state);
  clearMessageArea();
  if (ending == Ending::success) {
    showSuccess();
  } else {
    showGameOver(ending, state);
  }
  clearMessageArea();
}

void showPay(int pay) {
  doorColor(kYellow, kBlack);
  doorPrintAt(21, 25, "Your Pay This Game Is ");
  doorColor(kLightCyan, kBlack);
  doorPrintAt(21, 49, "$" + doorNumText(static_cast<std::int16_t>(pay)));
  pauseForCaller();
  doorColor(kYellow, kBlack);
  doorLocate(21, 36);
  clearMessageArea();
}

void endGame(Ending ending, const GameState& state, const ShellHooks& hooks) {
  const int pay = gamePay(state);
  // The chat clears the screen: the interrupted part is shown again on the
  // final radar, so neither the message nor its wait is lost.
  bool endingShown = false, redraw = false;
  for (bool done = false; !done;) {
    try {
      if (redraw) drawGameScreen();
      if (redraw && endingShown) drawRadar(state);
      redraw = false;
      if (!endingShown) showEnding(ending, state);
      endingShown = true;
      showPay(pay);
      done = true;
    } catch (const ChatResume&) {
      redraw = true;
    }
  }
  // Recorded once: a chat inside the shell's recording does not repeat it.
  try {
    if (hooks.recordGame) hooks.recordGame(pay);
  } catch (const ChatResume&) {
  }
}

}  // namespace tav
