// Which door the game's calls act on.

#include <stdexcept>

#include "door/door.h"

namespace tav {

namespace {

thread_local Door* inUse = nullptr;

}  // namespace

Door& doorInUse() {
  if (!inUse) throw std::logic_error("no door is in use on this thread");
  return *inUse;
}

bool aDoorIsInUse() { return inUse != nullptr; }

DoorInUse::DoorInUse(Door& door) : before_(inUse) { inUse = &door; }

DoorInUse::~DoorInUse() { inUse = before_; }

}  // namespace tav
