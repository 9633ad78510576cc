#pragma once
// The caller every in-process benchmark's door plays for: a remote caller
// with ANSI graphics, as a board hands one over in its drop file.

#include <string>

#include "door/dropfile/context.h"

namespace tav::bench {

/// The door context of a caller whose board wrote `dropFile` (of drop-file
/// type `type`): read, port 1, ANSI, 60 minutes left, board "Bench BBS",
/// user name "pilot".
DoorContext benchCaller(const std::string& dropFile = "DOOR.SYS",
                        DropFileType type = DropFileType::kDoorSys);

}  // namespace tav::bench
