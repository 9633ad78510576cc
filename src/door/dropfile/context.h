#pragma once
// The door context: the caller and line facts read from the drop file, and
// the two tables (messages and options) with which the game configures the
// door runtime.

#include <array>
#include <string>
#include <string_view>
#include <stdexcept>

namespace tav {

struct DoorContext {
  std::string dropFilePath = "No file Name";
  int dropFileType = 0;  // 1 DORINFO .. 8 DOBBS.BAT, 9 DOOR32.SYS; 0 local; -1 none
  std::string callerName = "Unknown";
  std::string callerLocation = "Nowhere";
  std::string baudText = "0 BAUD,N,8,1";
  std::string portNumber = "0";
  std::string graphicsFlag = "1";
  std::string minutesLeft = "20";
  std::string securityLevel = "32768";
  std::string bbsName;
  std::string callerAlias;
  bool dropFileRead = false;
  // DOOR32.SYS only: line 1 comm type (0 local, 1 serial, 2 telnet socket)
  // and line 2 the handle the board passed on.
  int commType = -1;
  int commHandle = -1;
};

/// The one door context of the game program.
extern DoorContext doorContext;

/// The drop file named on the command line could not be used. what() is the
/// whole message for the local screen ("ERROR: ... not found or BBS type not
/// recognized." or "Input past end of file").
class DropFileFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Fills doorContext from the command tail (empty: local defaults). Throws
/// DropFileFailure when no usable drop file is found.
void readDropFile(std::string_view commandTail);

inline constexpr int kMessageCount = 37;
inline constexpr int kOptionCount = 20;
/// Entries numbered 1..37 and 1..20; index 0 is unused.
using DoorMessages = std::array<std::string, kMessageCount + 1>;
using DoorOptions = std::array<int, kOptionCount + 1>;

/// This game's door message table, built from the context (entry 3 holds the
/// proper-cased caller name, 30-35 copy the context).
DoorMessages gameDoorMessages(const DoorContext& context);
/// This game's door option table.
DoorOptions gameDoorOptions();
/// Writes the terminal tag for `graphicsFlag` into entry 24 at column 66 and
/// the multitasker tag at column 74.
void writeStatusTags(DoorMessages& messages, std::string_view graphicsFlag,
                     std::string_view multitaskerTag);

}  // namespace tav
