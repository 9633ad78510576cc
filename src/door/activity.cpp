// Where the caller is and how long since a key: what the sysop's node
// monitor lists for each node. Nothing here touches the screen or the line.

#include "door/door_state.h"

namespace tav {

namespace detail {

void noteKey(Door& door) { door.state().lastKeyAt = secondsNow(door); }

}  // namespace detail

void doorSetActivity(Door& door, std::string_view activity) {
  door.state().activity = std::string(activity);
}

const std::string& doorActivity(Door& door) { return door.state().activity; }

int doorIdleSeconds(Door& door) { return detail::secondsSince(door, door.state().lastKeyAt); }

}  // namespace tav
