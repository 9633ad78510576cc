/*
 * Fills in a door context field by field and marks its drop file as read, without opening or
 * parsing any file here.
 */
#include "support/bench_caller.h"

namespace tav::bench {

DoorContext benchCaller(const std::string& dropFile, DropFileType type) {
  DoorContext context;
  context.dropFilePath = dropFile;
  context.dropFileType = type;
  context.portNumber = "1";
  context.graphicsFlag = "1";
  context.minutesLeft = "60";
  context.bbsName = "Bench BBS";
  context.callerAlias = "pilot";
  context.dropFileRead = true;
  return context;
}

}  // namespace tav::bench
