#pragma once
// The door context: the caller and line facts read from the drop file.

#include <stdexcept>
#include <string>
#include <string_view>

namespace tav {

/// The layout of the drop file a call came with, known by the file's name.
/// The numbers are the ones the error log and the tests show.
enum class DropFileType : int {
  kNone = -1,  // a drop file was named but could not be used
  kLocal = 0,  // no drop file: local play
  kDorinfo = 1,
  kDoorSys,
  kInfoBbs,
  kCallinfo,
  kSfdoors,
  kChainTxt,
  kPcboard,
  kDobbs,
  kDoor32,
};

/// The caller's terminal as the drop file gives it.
enum class GraphicsLevel : int { kAscii = 0, kAnsi = 1, kAvatar = 2 };

/// The numeric value of a drop file's field as the boards mean it: leading
/// blanks skipped, an optional sign, the digits that follow; 0 when there are
/// none ("38400 BAUD" is 38400, "N/A" is 0). Held well inside an int.
int dropFileNumber(std::string_view text);

/// The caller and line facts of one call. The texts are kept as the board
/// wrote them (the status row shows the baud text, and the game reads the
/// graphics flag as text); the accessors give the numbers the door acts on.
struct DoorContext {
  std::string dropFilePath = "No file Name";
  DropFileType dropFileType = DropFileType::kLocal;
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

  /// The line's port: 0 is local play.
  int port() const { return dropFileNumber(portNumber); }
  /// The line's rate in bits a second; 0 when the board gives none.
  int lineRate() const { return dropFileNumber(baudText); }
  /// The caller's terminal (a flag past 2 is AVATAR, below 0 ASCII).
  GraphicsLevel graphicsLevel() const;
  /// The caller's minutes for this call, as the board gives them.
  int minutes() const { return dropFileNumber(minutesLeft); }
};

/// The drop file named on the command line could not be used. what() is the
/// whole message for the local screen ("ERROR: ... not found or BBS type not
/// recognized.", with the cause after it when the file is there but cannot be
/// read, or "Input past end of file: FILE, line N").
class DropFileFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The call's facts from a drop file's bytes. `path` is the file's path as
/// the board gave it: its name picks the layout (DOOR32.SYS, DORINFO3.DEF,
/// ...). `shownAs` names the file in messages (the path when empty). Throws
/// DropFileFailure for a name of no known layout or a file the board cut
/// short.
DoorContext parseDropFile(std::string_view path, std::string_view bytes,
                          std::string_view shownAs = {});

/// The call's facts from the drop file the command tail names (empty: local
/// play's defaults). Throws DropFileFailure when no usable drop file is found.
DoorContext readDropFile(std::string_view commandTail);

/// Makes the alias the caller's name when a drop file was read and carried a
/// non-blank one; else the real name stays.
void useCallerAlias(DoorContext& context);

}  // namespace tav
