#pragma once
// The door context: the caller and line facts read from the drop file.

#include <stdexcept>
#include <string>
#include <string_view>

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
  // The caller's handle where the drop file carries one (DOOR.SYS line 36,
  // DOOR32.SYS line 7, CHAIN.TXT line 2); empty elsewhere.
  std::string callerAlias;
  bool dropFileRead = false;
  // DOOR32.SYS only: line 1 comm type (0 local, 1 serial, 2 telnet socket)
  // and line 2 the handle the board passed on.
  int commType = -1;
  int commHandle = -1;
  // "HOST:PORT" of a board that relays the caller over a connection the door
  // opens (--connect); empty when the drop file names the line.
  std::string relayAddress;
  // --sysop-terminal: the terminal the door runs at is the sysop's even at a
  // call from a drop file (its status rows, sysop keys and shell). Off, such
  // a terminal may be the caller's and gets none of them.
  bool terminalIsSysops = false;
  // For the sysop's node monitor only: the node number (0 when the drop
  // file has none, -1 when what it holds there is no node number, which
  // nodeNumberText then keeps) and the caller's city as the board gives it.
  int nodeNumber = 0;
  std::string nodeNumberText;
  std::string callerCity;
};

/// The one door context of the game program.
extern DoorContext doorContext;

/// The drop file named on the command line could not be used. what() is the
/// whole message for the local screen ("ERROR: ... not found or BBS type not
/// recognized.", with the cause after it when the file is there but cannot be
/// read, or "Input past end of file: FILE, line N").
class DropFileFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Fills doorContext from the command tail (empty: local defaults). Throws
/// DropFileFailure when no usable drop file is found.
void readDropFile(std::string_view commandTail);

/// Makes the alias the caller's name when a drop file was read and carried a
/// non-blank one; else the real name stays.
void useCallerAlias(DoorContext& context);

}  // namespace tav
