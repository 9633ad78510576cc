#pragma once
// The game screen: the move line (row 1), the radar frame (rows 2-19) with
// its approach line and compass, the command line (row 20), and inside the
// frame the aircraft with their trails and flight tags. Rows 21-23 are the
// message area of the dialogues.

#include <string>
#include <string_view>

#include "game/aircraft.h"

namespace tav {

/// Clears the screen and draws rows 1 to 20 without any aircraft; always
/// followed by drawRadar.
void drawGameScreen();

/// Updates the move count, blanks the interior of the frame and draws the
/// trails, tags and numbers of every active aircraft of `state`.
void drawRadar(const GameState& state);

/// Draws one aircraft's flight tag: connector, identifier, altitude text,
/// each dropped or clipped where it would leave the frame.
void drawTag(const Aircraft& plane);

/// Prints 76 blanks at column 1 of rows 21, 22 and 23 in the current colour.
void clearMessageArea();

/// The tag's altitude text: "80C" when level, else the assigned altitude,
/// an up arrow (climbing) or an up-down arrow (descending), and the current
/// altitude.
std::string altitudeText(const Aircraft& plane);

/// A tag text placed from column `start`, taken as six columns wide and cut
/// at columns 4 and 76 of the frame; text is empty when nothing is left.
struct ClippedText {
  int column = 0;
  std::string text;
  bool operator==(const ClippedText&) const = default;
};
ClippedText clipTagText(std::string_view text, int start);

}  // namespace tav
