#pragma once
// What this game hands the door runtime at start-up: its texts, its settings
// and the status banner on row 24, the one place each of them is written.

#include <string>
#include <string_view>

#include "door/door_settings.h"
#include "door/dropfile/context.h"

namespace tav {

/// The multitasker tag at the end of the banner: Linux runs the door as plain
/// DOS would, with nothing to detect.
inline constexpr std::string_view kMultitaskerTag = " (DOS)";

/// This game's door texts for a call: the chat greeting holds the caller's
/// name proper-cased, the status row the name as the drop file gives it, the
/// banner the one before the shell starts (untagged).
DoorTexts gameDoorTexts(const DoorContext& context);
/// gameDoorTexts with the banner tagged for the caller's terminal and the
/// multitasker, as the game starts the door.
DoorTexts gameStartTexts(const DoorContext& context);
/// This game's door settings.
DoorSettings gameDoorSettings();
/// Writes the terminal tag for `graphicsFlag` (a drop-file flag, compared as
/// text) into the banner at column 66 and the multitasker tag at column 74,
/// padding a short banner with blanks.
void writeStatusTags(std::string& banner, std::string_view graphicsFlag,
                     std::string_view multitaskerTag);
/// The banner the shell shows once the game runs: its name and function keys.
std::string shellStatusBanner();

}  // namespace tav
