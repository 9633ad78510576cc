/*
 * Turns the argument list into a GameCommandLine and builds the --help and --version texts. The
 * kOptions table drives both sides: the reader finds an option's row by name and calls its
 * function on the line being built, and the help prints the same rows. Arguments are taken from
 * left to right, and a mistake swaps the whole line for a kError one and ends the reading. Two
 * small functions settle the character set and redraw mode afterwards, from the option, the
 * environment's text or a default, in that order.
 */
#include "game/command_line.h"

#include <limits>
#include <string_view>

#include "tav_version.h"
#include "text/number_text.h"

namespace tav {
namespace {

using Action = GameCommandLine::Action;

// Starts from a fresh line, so what earlier options had set is dropped: after "--node=3 --name=x"
// playNode is 0 again. The option functions assign the result over the line they were given, which
// is how the reader learns of their errors.
GameCommandLine failed(std::string message) {
  GameCommandLine line;
  line.action = Action::kError;
  line.error = "tavrel: " + std::move(message) + " (see tavrel --help)";
  return line;
}

// The drop file and the words after it that are not options: refused.
GameCommandLine extraWords(const std::vector<std::string>& arguments, std::size_t at,
                           const std::string& dropFile) {
  // Starts at the second word, not the drop file: "A.SYS 3 --json B" collects '3' and 'B' and
  // leaves the option out.
  std::string words;
  for (std::size_t i = at; i < arguments.size(); ++i) {
    if (!arguments[i].starts_with('-')) words += " '" + arguments[i] + "'";
  }
  GameCommandLine line = failed("one drop file is read, but words follow '" + dropFile +
                                "':" + words + "; quote a path with blanks");
  // Set after failed(), which leaves it false; the other mistakes in this file keep that false.
  line.boardMistake = true;
  return line;
}

// One option: "--name", or "--name=VALUE" when it takes a value. To add an
// option, add a field to GameCommandLine and a row here.
struct Option {
  // Includes the dashes and is compared whole, so a shortened name does not match.
  std::string_view name;
  std::string_view value;  // the value's placeholder in --help; empty: no value
  std::string_view help;
  // A plain function pointer, so a row's lambda can capture nothing. The value is a view into the
  // caller's arguments, empty for an option without one; a field that outlives the reading must
  // copy it, as connectTo does.
  void (*apply)(GameCommandLine& line, std::string_view value);
  // The value may also be the next argument ("--watch 3"): only for the
  // sysop's commands, so that a board's "--name DOOR.SYS" stays a mistake.
  bool valueMayFollow = false;
};

// The order of the rows is their order in --help. Names must differ: the lookup runs through the
// whole table, so the later of two equal rows would win.
constexpr Option kOptions[] = {
    {"--help", "", "(or -h) show this help and exit",
     [](GameCommandLine& line, std::string_view) { line.action = Action::kHelp; }},
    {"--version", "", "show the version and exit",
     [](GameCommandLine& line, std::string_view) { line.action = Action::kVersion; }},
    {"--name", "real|alias", "the caller's name shown and recorded (default real)",
     [](GameCommandLine& line, std::string_view value) {
       // The match is exact and in lower case: "Real" and the empty value of "--name=" both end in
       // the error.
       if (value == "real" || value == "alias")
         line.aliasName = value == "alias";
       else
         line = failed("--name takes real or alias, not '" + std::string(value) + "'");
     }},
    {"--connect", "HOST:PORT", "the board relays the caller at HOST:PORT",
     [](GameCommandLine& line, std::string_view value) {
       // Only an empty value is refused here; other text is kept as typed, without being split
       // into host and port.
       if (value.empty())
         line = failed("--connect needs the board's HOST:PORT");
       else
         line.connectTo = value;
     }},
    {"--charset", "NAME", "the caller's character set: cp437 (default), utf8 or auto",
     [](GameCommandLine& line, std::string_view name) {
       // An unknown name leaves the optional empty, which would otherwise read as "not given"; the
       // error line keeps the two apart.
       line.charset = charsetNamed(name);
       if (!line.charset)
         line = failed("--charset takes cp437, utf8 or auto, not '" + std::string(name) + "'");
     }},
    {"--nodes", "", "list the nodes playing now and exit",
     [](GameCommandLine& line, std::string_view) { line.action = Action::kListNodes; }},
    {"--json", "", "with --nodes: the list as JSON",
     [](GameCommandLine& line, std::string_view) { line.json = true; }},
    {"--watch", "N", "watch and steer node N at this terminal (Ctrl-] leaves it)",
     [](GameCommandLine& line, std::string_view value) {
       // The limit is int's largest value because the result is cast to int below.
       const auto node = wholeNumber(value, std::numeric_limits<int>::max());
       if (!node || *node < 1) {
         line = failed("option '--watch' needs a node number, not '" + std::string(value) + "'");
         return;
       }
       // The last action given stands: "--nodes --watch=2" watches node 2, and a --json beside
       // them is then refused at the end.
       line.action = Action::kWatchNode;
       line.node = static_cast<int>(*node);
     },
     true},
    {"--node", "N", "this call's node number, in place of the drop file's",
     [](GameCommandLine& line, std::string_view value) {
       const auto node = wholeNumber(value, std::numeric_limits<int>::max());
       if (!node || *node < 1) {
         line = failed("option '--node' needs a node number, not '" + std::string(value) + "'");
         return;
       }
       // Leaves the action alone, so the call is still played. As 0 is refused above, a playNode
       // of 0 can only mean that no number was given.
       line.playNode = static_cast<int>(*node);
     }},
    {"--sysop-terminal", "", "DANGEROUS: the terminal the door runs at is the sysop's",
     [](GameCommandLine& line, std::string_view) { line.sysopTerminal = true; }},
    {"--redraw", "MODE[:RATE]",
     "full, compact (only what changed, for slow lines) or auto (default); RATE: the "
     "caller's line in bit/s where the drop file's is not it",
     [](GameCommandLine& line, std::string_view name) {
       // As with --charset, an empty result is a bad value here and must not be left to pass for
       // an option not given.
       line.redraw = redrawSettingNamed(name);
       if (!line.redraw)
         line = failed(
             "--redraw takes full, compact or auto, optionally with :RATE (300 to "
             "1000000 bit/s), not '" +
             std::string(name) + "'");
     }},
};

}  // namespace

// Reads in one pass, so a repeated option is applied again and its later value stands. Help,
// version and errors return at once: "--help --bogus" shows the help, while "--bogus --help" is an
// error.
GameCommandLine readGameCommandLine(const std::vector<std::string>& arguments) {
  GameCommandLine line;
  bool options = true;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Only the first "--" is a marker; a second one is taken as the drop file's name.
    if (options && argument == "--") {
      options = false;
      continue;
    }
    // A lone "-" is not an option; anything else starting with "-" is.
    if (!options || argument.size() < 2 || argument[0] != '-') {
      // One word is the drop file. A second one (a node number some boards
      // append, or a path with blanks split by the board's shell) would
      // name a file that is not there: say what came instead.
      if (!line.dropFileTail.empty()) return extraWords(arguments, i, line.dropFileTail);
      // An empty tail is also the sign that no word has come yet, so an argument of "" leaves the
      // place free for a later word.
      line.dropFileTail = argument;
      continue;
    }
    // Splits at the first "=": "--connect=a=b" has the value "a=b". Without one, equals is npos
    // and substr takes the whole argument as the name.
    const auto equals = argument.find('=');
    std::string_view name = std::string_view(argument).substr(0, equals);
    // Renamed before the lookup, so "-h" needs no row of its own.
    if (name == "-h") name = "--help";
    const Option* found = nullptr;
    for (const Option& option : kOptions) {
      if (option.name == name) found = &option;
    }
    if (found == nullptr) return failed("unknown option '" + std::string(name) + "'");
    // Tests for the "=" and not for an empty value, so "--json=" is refused too.
    if (found->value.empty() && equals != std::string::npos)
      return failed("option '" + std::string(name) + "' takes no value");
    std::string_view value;
    if (equals != std::string::npos) {
      // May be empty, as in "--name="; that counts as a value given, and the row's function judges
      // it.
      value = std::string_view(argument).substr(equals + 1);
    } else if (!found->value.empty()) {
      if (!found->valueMayFollow || i + 1 >= arguments.size())
        return failed("option '" + std::string(name) + "' needs a value: " + std::string(name) +
                      "=" + std::string(found->value));
      // Moves i on, so that the 3 of "--watch 3" is not read again as the drop file.
      value = arguments[++i];
    }
    // May have replaced the whole line by an error, so the action is looked at straight
    // afterwards.
    found->apply(line, value);
    if (line.action == Action::kError || line.action == Action::kHelp ||
        line.action == Action::kVersion)
      return line;
  }
  // Checked only after the loop, so --json may stand before or after --nodes.
  if (line.json && line.action != Action::kListNodes)
    return failed("option '--json' goes with --nodes");
  return line;
}

std::string gameHelpText() {
  std::string text =
      "Usage: tavrel [OPTION]... [DROP FILE]\n"
      "Tavrel " TAV_VERSION
      ", air traffic control: a door game for bulletin-board systems.\n"
      "\n"
      "The board starts the game with the path of the drop file it wrote for\n"
      "the caller: DOOR32.SYS, DOOR.SYS, DORINFO*.DEF, CHAIN.TXT, CALLINFO.BBS,\n"
      "SFDOORS.DAT, PCBOARD.SYS, DOBBS.BAT or *INFO.BBS. Started without one,\n"
      "the game runs locally at this terminal. The drop file is the one word\n"
      "that is no option: a path with blanks is quoted, and nothing may follow\n"
      "it. The game reads and writes its files (tavrel.cfg, the score and\n"
      "bulletin files, tavrel.err) in the current directory, the door directory\n"
      "(a board that starts doors elsewhere runs the door directory's start.sh).\n"
      "\n"
      "Before the board uses a door directory, check it as the board's user\n"
      "(tavrel-door-setup --check DIR) and play the sample caller there at\n"
      "this terminal (./start.sh examples/DOOR.SYS).\n"
      "\n"
      "With --name=alias the game shows the alias that DOOR.SYS, DOOR32.SYS and\n"
      "CHAIN.TXT carry. A board that keeps the caller's connection and relays\n"
      "it (ENiGMA's socket doors: DOOR32.SYS with handle -1) gives its port\n"
      "with --connect; the door connects there and speaks no telnet itself.\n"
      "\n"
      "Options:\n";
  for (const Option& option : kOptions) {
    std::string left = std::string(option.name);
    if (!option.value.empty()) left += "=" + std::string(option.value);
    // Pads short names to 20 characters so the help column lines up. The test keeps resize from
    // cutting a longer one; "--redraw=MODE[:RATE]" is exactly 20.
    if (left.size() < 20) left.resize(20, ' ');
    text += "  " + left + " " + std::string(option.help) + "\n";
  }
  // "--" is handled by the reader before the table lookup and has no row, so its line is written
  // by hand.
  text +=
      "  --                   what follows is the drop file, even if it starts with -\n"
      "\n"
      "Environment:\n"
      "  TAVREL_LINE     serial device of the caller's line (a dial-up node)\n"
      "  TAVREL_CHARSET  the caller's character set when --charset is not given\n"
      "  TAVREL_REDRAW   the redraw mode when --redraw is not given\n"
      "  TAVREL_SEED     a fixed number for the game's random choices\n"
      "  SHELL           the shell the sysop's Alt-J opens\n"
      "\n"
      "Each node with a remote caller listens on nodes/N in the current\n"
      "directory (N from --node or the drop file; a number another node has\n"
      "gives the next free one), open to this user and root only:\n"
      "--nodes lists them, --watch=N shows node N's screen with its status rows\n"
      "and takes the sysop's keys (F1, F2, F10, Alt-H, Alt-J, Alt-minus and =).\n"
      "With a drop file, the terminal the door runs at may be the caller's: it\n"
      "gets no status rows, and the sysop's keys and shell do not act there,\n"
      "unless --sysop-terminal says it is the sysop's (never where the board\n"
      "may put a caller on it: that caller would get the sysop's shell).\n"
      "\n"
      "Local play: Q in the Control Room leaves the game; Alt-X or F1 leave at once.\n"
      "See the manual page tavrel(6).\n";
  return text;
}

// The variable is not looked at when the option was given, so a bad TAVREL_CHARSET matters only
// without --charset. An empty result therefore means one thing: the variable's text was not
// recognised.
std::optional<Charset> callCharset(std::optional<Charset> chosen, const char* environment) {
  if (chosen) return chosen;
  if (environment == nullptr || *environment == '\0') return Charset::cp437;
  return charsetNamed(environment);
}

std::optional<RedrawSetting> callRedraw(std::optional<RedrawSetting> chosen,
                                        const char* environment) {
  if (chosen) return chosen;
  // The null test must come first, since the second test reads the first character. A variable set
  // to nothing counts as unset.
  if (environment == nullptr || *environment == '\0') return RedrawSetting{};
  return redrawSettingNamed(environment);
}

// The pieces are joined at compile time, so TAV_VERSION must be a string literal.
std::string gameVersionText() { return "tavrel " TAV_VERSION "\n"; }

}  // namespace tav
