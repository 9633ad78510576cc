// Where the caller is and how long since a key: what the sysop's node
// monitor lists for each node. Nothing here touches the screen or the line.

#include "door/door_state.h"

namespace tav {

using detail::state;

namespace detail {

void noteKey() { state().lastKeyAt = secondsNow(); }

}  // namespace detail

void doorSetActivity(std::string_view activity) { state().activity = std::string(activity); }

const std::string& doorActivity() { return state().activity; }

int doorIdleSeconds() { return detail::secondsSince(state().lastKeyAt); }

}  // namespace tav
