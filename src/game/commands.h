#pragma once
// The caller's commands inside a game: Turn, Altitude, Move Tag, Speed and
// the quick help. Their dialogues use the message area, rows 21 to 23; Turn,
// Altitude and Move Tag keep the game clock running while they wait.

#include <string>
#include <string_view>

#include "game/aircraft.h"

namespace tav {

/// The number of a key: its digit value for "0" to "9", else 0.
int keyNumber(std::string_view key);

/// The key upper-cased when it is one ASCII letter; any other key as it is.
std::string upperKey(std::string key);

/// T: asks for an aircraft and a direction; a direction digit turns the
/// aircraft (1-9), anything else changes nothing.
void turnCommand(GameState& state);

/// A: asks for an aircraft and an altitude typed up to Enter; only the texts
/// "10", "20", ..., "120" clear the aircraft (1-9) to that altitude.
void altitudeCommand(GameState& state);

/// M: asks for an aircraft and a tag direction; 2, 4 or 6 place the tag
/// there, any other key above the aircraft.
void moveTagCommand(GameState& state);

/// S: asks for a speed (clock stopped); 1 to 4 set tickDelay from
/// `baseDelay`, any other key leaves it.
void speedCommand(GameState& state, int baseDelay);

/// The delay that speed key `key` selects from `baseDelay`, or `current`
/// for a key that is not a speed.
int speedDelay(std::string_view key, int baseDelay, int current);

/// H: shows the quick help until a key, then the game screen of `state`
/// again. Returns the key that left the help.
std::string quickHelp(const GameState& state);

}  // namespace tav
