#pragma once
// tavrel's command line: the drop file's path (none: local play at this
// terminal) and a few options. Each option is one row of the table in
// command_line.cpp; --help lists the rows.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/line/line_charset.h"
#include "door/redraw_mode.h"

namespace tav {

/// What the command line asks for, read by readGameCommandLine.
struct GameCommandLine {
  enum class Action { kPlay, kHelp, kVersion, kListNodes, kWatchNode, kError };
  Action action = Action::kPlay;
  /// The one argument that is not an option, as the board gave it: the drop
  /// file's path, or empty for local play.
  std::string dropFileTail;
  /// For kError: the one-line message, naming the program and the option.
  std::string error;
  /// For kError: the mistake is in the words a board starts the door with
  /// (words after the drop file), so the sysop's error log gets it too.
  bool boardMistake = false;
  /// --connect=HOST:PORT: the board relays the caller there; empty: the
  /// drop file names the line.
  std::string connectTo;
  /// --name=alias: the caller's alias is shown and recorded where the drop
  /// file carries one; false (--name=real, the default): the real name.
  bool aliasName = false;
  /// --charset=NAME: the caller's character set; unset when not given.
  std::optional<Charset> charset;
  /// For kListNodes: JSON in place of the table (--json).
  bool json = false;
  /// For kWatchNode: the node to watch (--watch N), 1 or more.
  int node = 0;
  /// --node=N: this call's node number, 1 or more, in place of the drop
  /// file's (CHAIN.TXT has none); 0 when not given.
  int playNode = 0;
  /// --sysop-terminal: the terminal the door runs at is the sysop's even
  /// with a drop file (status rows, sysop keys, the shell). Dangerous where
  /// the board may put the caller on that terminal.
  bool sysopTerminal = false;
  /// --redraw=full|compact|auto[:RATE]: how the caller's screen is redrawn,
  /// and the line's rate when the sysop gives it; unset when not given.
  std::optional<RedrawSetting> redraw;
};

/// Reads the arguments after the program name. An argument that starts with
/// "-" is an option up to a "--" ("-h" is "--help"); the one other argument
/// is the drop file, and a second one is an error; an option's value follows an "=" (--watch
/// also takes it as the next argument). An unknown option, a missing or bad value, a value
/// given to an option that takes none, or --json without --nodes gives
/// kError. Never throws.
GameCommandLine readGameCommandLine(const std::vector<std::string>& arguments);

/// The caller's character set for the call: `chosen` (the command line's)
/// when set, else the one `environment` names (TAVREL_CHARSET's value; null
/// or empty when unset), else cp437. Nothing when the variable names no set.
std::optional<Charset> callCharset(std::optional<Charset> chosen, const char* environment);
/// What tavrel says when TAVREL_CHARSET names no character set.
inline constexpr std::string_view kCharsetEnvironmentError =
    "tavrel: TAVREL_CHARSET names no character set (use cp437, utf8 or auto)";

/// The redraw setting for the call: `chosen` when set, else the one
/// `environment` names (TAVREL_REDRAW's value; null or empty when unset),
/// else auto. Nothing when the variable names no setting.
std::optional<RedrawSetting> callRedraw(std::optional<RedrawSetting> chosen,
                                        const char* environment);
/// What tavrel says when TAVREL_REDRAW names no redraw mode.
inline constexpr std::string_view kRedrawEnvironmentError =
    "tavrel: TAVREL_REDRAW names no redraw mode (use full, compact or auto, optionally with "
    ":RATE)";

/// The --help text: how the game is started, its options and the
/// environment variables it reads, ending in a newline.
std::string gameHelpText();

/// The --version text, one line ending in a newline.
std::string gameVersionText();

}  // namespace tav
