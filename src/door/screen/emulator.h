#pragma once
// The local screen emulator: a byte-at-a-time interpreter of what the door
// sends the caller (ANSI X3.64 as BBS screens use it, ANSI music swallowed,
// AVATAR/0 and AVATAR/0+), drawing into the local Screen. Pure: no I/O, no
// clock. The status rows below the window are never touched by it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/screen/screen.h"

namespace tav {

class Emulator {
 public:
  /// Attribute 7, parser idle, window columns 1-80 and rows 1..windowRows,
  /// cursor home; `avatarCodes` is option 19. windowRows is held to 1..25.
  void reset(int windowRows, bool avatarCodes);
  /// Interprets one byte. Any byte sequence is accepted; the cursor never
  /// leaves the window.
  void feed(std::uint8_t byte);
  void feed(std::string_view bytes);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  int row() const;
  int column() const;
  std::uint8_t attribute() const;
  /// Moves the cursor, held inside the window.
  void setCursor(int row, int column);
  /// Puts back every cell and the cursor of an earlier screen(); the
  /// attribute and the parser are kept.
  void restoreScreen(const Screen& screen) { screen_ = screen; }
  /// Clears the window in the current attribute and homes the cursor.
  void clearWindow();
  /// What a form feed does to the colour: AVATAR terminals set colour 3
  /// (cyan), as the emulator does by default; ANSI-BBS terminals clear in
  /// the colour they have. The door follows its caller's kind, so the local
  /// screen shows the colours the caller sees.
  void setFormFeedKeepsColour(bool keeps) { formFeedKeepsColour_ = keeps; }
  /// The last row of the window; the rows below it are the status area.
  int windowBottom() const { return bottom_; }
  /// Scrolls the window up one line; the new bottom line is blank in the
  /// current attribute.
  void scrollWindowUp();
  /// How often text has scrolled the window up at its bottom (a line feed
  /// or a wrap there), since the start.
  std::uint64_t textScrolls() const { return textScrolls_; }

 private:
  enum class Parser : std::uint8_t { normal, escape, sequence };
  enum class Music : std::uint8_t { none, afterM, collecting };
  enum class Avatar : std::uint8_t { none, commandDue, collecting };
  enum class AvatarCommand : std::uint8_t {
    none,
    repeat,
    setAttribute,
    moveTo,
    scrollUp,
    scrollDown,
    clearArea,
    fillArea,
    patternLength,
    patternText,
    patternCount,
  };
  static constexpr std::size_t kMaxParameters = 10;
  static constexpr int kLargestParameter = 198;  // a number past it takes no more digits
  static constexpr std::size_t kMaxAvatarBytes = 255;
  static constexpr int kMaxMusicText = 1024;
  static constexpr int kMaxPatternDepth = 4;
  static constexpr long kPatternBudget = 64 * 1024;

  // emulator.cpp: the normal characters, the cursor and the window.
  void normalByte(std::uint8_t byte);
  // Puts the printable bytes from p on (up to end) as one run; returns where
  // the run ends.
  const std::uint8_t* putRun(const std::uint8_t* p, const std::uint8_t* end);
  void escapeByte(std::uint8_t byte);
  void sequenceByte(std::uint8_t byte);
  void putCharacter(std::uint8_t character, bool honourInsert);
  void lineFeed();
  void backspace();
  void tab();
  void clampCursor();
  void blankToRightEdge();
  Area window() const { return {top_, left_, bottom_, right_}; }
  Area areaFromCursor(int lines, int columns) const;

  // emulator_csi.cpp: ESC [ sequences and ANSI music.
  void startSequence();
  void csiByte(std::uint8_t byte);
  void csiDigit(std::uint8_t byte);
  // Takes a sequence whose ESC [ came just before p, as far as it goes
  // before end; returns the first byte not taken.
  const std::uint8_t* readSequence(const std::uint8_t* p, const std::uint8_t* end);
  // Reads digits and separators from p on (up to end) as a sequence's
  // parameters; returns the first byte it leaves to csiByte.
  const std::uint8_t* readParameters(const std::uint8_t* p, const std::uint8_t* end);
  void storeParameter();
  void moveTo(int row, int column);
  void applyColours();
  void applyColour(int value);
  void musicByte(std::uint8_t byte);

  // emulator_avatar.cpp: ^V commands, ^Y repeat and the pattern repeat.
  void startAvatar(AvatarCommand command, std::size_t bytes);
  void avatarCommandByte(std::uint8_t byte);
  void avatarParameterByte(std::uint8_t byte);
  void runAvatarCommand();
  void avatarScroll(int direction);
  void insertCell();
  void deleteCell();
  void repeatCharacter(std::uint8_t character, int count);
  void expandPattern(int count);

  Screen screen_;
  int top_ = 1, left_ = 1, bottom_ = 23, right_ = kScreenColumns;
  int savedRow_ = 1, savedColumn_ = 1;
  std::uint8_t attribute_ = 7;
  bool avatarCodes_ = false;
  bool formFeedKeepsColour_ = false;
  std::uint64_t textScrolls_ = 0;
  bool insertMode_ = false;
  Parser parser_ = Parser::normal;
  int number_ = 0;
  bool numberSeen_ = false;
  std::array<int, kMaxParameters> parameters_{};
  std::size_t parameterCount_ = 0;
  Music music_ = Music::none;
  int musicLength_ = 0;
  Avatar avatar_ = Avatar::none;
  AvatarCommand avatarCommand_ = AvatarCommand::none;
  std::size_t avatarWanted_ = 0;  // the bytes the command collects
  std::array<std::uint8_t, kMaxAvatarBytes> avatarBytes_{};
  std::size_t avatarLength_ = 0;
  std::array<std::uint8_t, kMaxAvatarBytes> pattern_{};
  std::size_t patternLength_ = 0;
  int patternDepth_ = 0;
  long patternBudget_ = 0;
};

/// How the sysop's terminal shows CP437: as UTF-8, or, where the locale is
/// not UTF-8, as ASCII stand-ins (blocks "#", lines "-", "=", "|", "+").
enum class LocalGlyphs { kUtf8, kAscii };

/// The bytes that turn the terminal showing `last` into one showing `next`:
/// only changed cells, CP437 as `glyphs` says, PC colours as SGR, then the
/// cursor.
std::string renderScreenDiff(const Screen& last, const Screen& next,
                             LocalGlyphs glyphs = LocalGlyphs::kUtf8);
/// The printable ASCII stand-in for a CP437 character: itself for 32-126,
/// the nearest letter, line or block shape otherwise.
char cp437ToAscii(std::uint8_t character);

}  // namespace tav
