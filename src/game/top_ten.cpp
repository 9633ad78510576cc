/*
 * Ranks the month's best pays out of the score records and lays them out as an ASCII text and an
 * ANSI colour panel. printableTopTen selects the slots and then cleans their names, and the
 * renderers work from that one result, so the bulletins and the optional web page agree. There are
 * two ways out: writeTopTenBulletins reads the score file and replaces each file by itself, while
 * addTopTenBulletins takes records from its caller and queues the replacements on a FileUpdate.
 * Both clear leftover work files before they write.
 */
#include "game/top_ten.h"

#include <algorithm>

#include "door/door.h"
#include "game/top_ten_page.h"
#include "platform/file_update.h"
#include "platform/files.h"
#include "text/stored_text.h"
#include "text/text_helpers.h"

namespace tav {
namespace {

// In the ANSI panel the 5 cells of a slot's rank, 25 of name and 11 of pay make up the 41 of
// kPanelWidth, so these widths change together. Eleven cells hold "$2147483647", the longest pay a
// slot can have.
constexpr int kNameField = 25;
constexpr int kPayField = 11;
constexpr int kPanelWidth = 41;
constexpr int kAsciiLineWidth = 79;
const std::string kCrLf = "\r\n";

// Cuts as well as pads, so the result is exactly `width` characters and the column after it stays
// in line; an empty name gives blanks.
std::string padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string payText(int pay) { return "$" + std::to_string(pay); }

// Centres `label` + `name` in `width` columns, cutting the name so the text
// fits; `fill` also pads the right side.
std::string centred(std::string_view label, std::string_view name, int width, bool fill) {
  // Signed arithmetic, so a label wider than the field leaves 0 for the name instead of wrapping
  // to a huge count. "All Time High Score: " takes 21 of 41 columns and leaves 20.
  const std::ptrdiff_t room = std::max<std::ptrdiff_t>(0, width - std::ssize(label));
  const std::string text =
      std::string(label) + std::string(name.substr(0, static_cast<std::size_t>(room)));
  // "Top Controllers for January" has 27 characters: 14 of 41 columns are free and the margin is
  // 7.
  std::string out = repeated(' ', centreMargin(width, static_cast<int>(text.size()))) + text;
  if (fill) out.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
  return out;
}

std::string asciiScorerLine(std::string_view lead, const TopTenSlot& who) {
  // The name gives way first when the whole line would not fit 79 columns.
  const std::string tail = " with " + std::to_string(who.pay) + " Points";
  // The lead and the tail are never cut. "Last Months High Scorer Was " (28) and " with 500
  // Points" (16) leave 35 of the 79 columns for the name.
  const int fixed = static_cast<int>(lead.size() + tail.size());
  const std::string name =
      who.name.substr(0, static_cast<std::size_t>(std::max(0, kAsciiLineWidth - fixed)));
  const std::string text = std::string(lead) + name + tail;
  return repeated(' ', centreMargin(kAsciiLineWidth, static_cast<int>(text.size()))) + text;
}

// Separate literals keep a hex escape from swallowing the text after it: "\x17" followed by "48"
// in one literal would be read as a single longer escape.
#define ESC "\x1b"
#define BLOCK "\xdb"
#define HALF "\xdc"
#define ARROW "\x17"

constexpr std::array<const char*, 5> kAnsiTop = {
    ESC "[255D" ESC "[40m",
    ESC "[0;1m" ESC "[34C" ESC "[0;1;31m\\ " ESC "[0m\\ \\" ESC "[32C\\",
    ESC "[11C\\ \\ " ESC "[1;31m\\" ESC "[18C" ESC "[32m|" ESC "[35C" ESC "[0m\\",
    ESC "[15C" ESC "[1;32m|" ESC "[18C" ESC "[0mTWA389" ESC "[21CUAL621" ESC "[1;32m--" ESC
        "[31m\\",
    ESC "[10C" ESC "[0mDAL523" ESC "[18C" ESC "[1;31m30 " ESC "[D" ARROW "48" ESC "[22C20 " ESC
        "[D" ARROW "84",
};

// The codes and scenery printed left and right of one panel row; the text between them must be
// exactly kPanelWidth cells wide, or the tail's scenery shifts.
struct PanelLine {
  const char* head;
  const char* tail;
};

// In the order of `titles` in ansiBulletin. A head ends with the background and text colour set
// for its title, and the tail puts the background back to black.
constexpr std::array<PanelLine, 3> kAnsiTitles = {{
    {ESC "[10C100C    " ESC "[30m" HALF ESC "[41m" ESC "[33m", ESC "[40m"},
    {ESC "[18C" ESC "[30m" BLOCK ESC "[44m" ESC "[33m", ESC "[40m"},
    {ESC "[18C" ESC "[30m" BLOCK ESC "[44m" ESC "[36m", ESC "[40m"},
}};

// Each head fills 18 columns before the block at the panel's left edge, by cursor moves or
// scenery: row 4 moves 11 and prints 7. Attributes carry over from row to row, so the order
// matters: row 8's tail resets them and row 9 has to switch bold on again.
constexpr std::array<PanelLine, 10> kAnsiSlots = {{
    {ESC "[18C" ESC "[30m" BLOCK ESC "[44m  " ESC "[33m1  " ESC "[37m", ESC "[40m"},
    {ESC "[18C" ESC "[30m" BLOCK ESC "[44m  " ESC "[33m2  " ESC "[37m", ESC "[40m"},
    {ESC "[18C" ESC "[30m" BLOCK ESC "[44m  " ESC "[33m3  " ESC "[37m", ESC "[40m"},
    {ESC "[11C" ESC "[31m\\ " ESC "[32m--" ESC "[0mUSA" ESC "[1;30m" BLOCK ESC "[44m  " ESC
         "[33m4  " ESC "[37m",
     ESC "[40m"},
    {ESC "[10C" ESC "[0m\\    " ESC "[1;31m110" ESC "[30m" BLOCK ESC "[44m  " ESC "[33m5  " ESC
         "[37m",
     ESC "[40m"},
    {ESC "[9C" ESC "[0m\\" ESC "[8C" ESC "[1;30m" BLOCK ESC "[44m  " ESC "[33m6  " ESC "[37m",
     ESC "[6C" ESC "[0m\\ \\ " ESC "[1;31m\\"},
    {ESC "[18C" ESC "[30m" BLOCK ESC "[44m  " ESC "[33m7  " ESC "[37m", ESC "[10C" ESC "[32;40m|"},
    {ESC "[18C" ESC "[30m" BLOCK ESC "[44m  " ESC "[33m8  " ESC "[37m", ESC "[5C" ESC "[0mCOA234"},
    {ESC "[18C" ESC "[1;30m" BLOCK ESC "[44m  " ESC "[33m9  " ESC "[37m",
     ESC "[5C" ESC "[31;40m90C"},
    {ESC "[18C" ESC "[30m" BLOCK ESC "[44m " ESC "[33m10  " ESC "[37m", ESC "[40m"},
}};

// The lower edge: the left block and 39 + 2 = 41 half blocks, matching kPanelWidth. The last two
// drop the bold attribute that the earlier ones inherit from the tenth slot row.
std::string ansiBottom() {
  std::string line = ESC "[18C" ESC "[30;44m" BLOCK;
  for (int i = 0; i < 39; ++i) line += HALF;
  line += ESC "[0;30;44m" HALF HALF ESC "[40m";
  return line;
}

#undef ESC
#undef BLOCK
#undef HALF
#undef ARROW

// The two records at the head of the score file keep a scorer's name in lastDate and the pay in
// turnsToday.
TopTenSlot specialSlot(const PlayerRecord& record) { return {record.lastDate, record.turnsToday}; }

}  // namespace

TopTen selectTopTen(const std::vector<PlayerRecord>& records) {
  TopTen topTen;
  // Both special records or neither: with fewer than two, these slots stay nameless with a pay of
  // 0.
  if (records.size() >= 2) {
    topTen.lastMonth = specialSlot(records[0]);
    topTen.allTime = specialSlot(records[1]);
  }
  // One pass over the records per place, skipping names already placed above. The strict
  // comparison against a starting pay of 0 keeps the first of equals and shuts out 0 and less. A
  // 500, B 700, A 300 gives B 700, A 500 and then empty slots.
  for (std::size_t k = 0; k < topTen.slots.size(); ++k) {
    TopTenSlot& slot = topTen.slots[k];
    const auto placed = topTen.slots.begin() + k;
    for (const PlayerRecord& r : records) {
      const bool listed = std::any_of(topTen.slots.begin(), placed,
                                      [&](const TopTenSlot& s) { return s.name == r.name; });
      if (!listed && slot.pay < r.monthPay) slot = {r.name, r.monthPay};
    }
  }
  return topTen;
}

std::string monthName(std::string_view monthCode) {
  static constexpr std::array<const char*, 12> kNames = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // Codes compare as text, so the leading zero counts: "07" is July, "7" gives an empty name.
    const std::string code = (i < 9 ? "0" : "") + std::to_string(i + 1);
    if (monthCode == code) return kNames[i];
  }
  return {};
}

int centreMargin(int width, int length) {
  const int free = width - length;
  if (free <= 0) return 0;
  const int half = free / 2;
  // An odd remainder rounds to the even half: 5 free columns give 2, 7 give 4. The result never
  // exceeds the free width, so the text still fits.
  return (free % 2 == 0 || half % 2 == 0) ? half : half + 1;
}

std::string asciiBulletin(const TopTen& topTen) {
  std::string out;
  auto line = [&](const std::string& text) { out += text + kCrLf; };
  line("   ");
  line(std::string(32, ' ') + "T A V R E L" + std::string(9, ' '));
  line(std::string(32, ' ') + "T O P   T E N ");
  line("   ");
  line(asciiScorerLine("Last Months High Scorer Was ", topTen.lastMonth));
  line(asciiScorerLine("All Time High Scorer Is ", topTen.allTime));
  line("   ");
  line("   ");
  line(std::string(23, ' ') + "User Name" + std::string(16, ' ') + "Pay  ");
  line(std::string(21, ' ') + std::string(36, '-'));
  // Empty slots are printed too, with a blank name and "$0", which keeps the line count fixed.
  for (std::size_t i = 0; i < topTen.slots.size(); ++i) {
    const std::string place = std::to_string(i + 1) + ". ";
    // Place and blanks together take 24 columns, so "1. " gets 21 blanks and "10. " gets 20, and
    // the names start in one column.
    line(std::string(24 - place.size(), ' ') + place + padded(topTen.slots[i].name, kNameField) +
         payText(topTen.slots[i].pay));
  }
  line("   ");
  return out;
}

std::string ansiBulletin(const TopTen& topTen, std::string_view monthCode) {
  std::string out;
  auto line = [&](const std::string& text) { out += text + kCrLf; };
  for (const char* fixed : kAnsiTop) line(fixed);
  // Padded on the right as well, so the title bar's background runs the full panel width. An
  // unknown month code leaves just the label in the first title.
  const std::array<std::string, 3> titles = {
      centred("Top Controllers for ", monthName(monthCode), kPanelWidth, true),
      centred("All Time High Score: ", topTen.allTime.name, kPanelWidth, true),
      centred("Last Months Winner: ", topTen.lastMonth.name, kPanelWidth, true)};
  for (std::size_t i = 0; i < titles.size(); ++i) {
    line(kAnsiTitles[i].head + titles[i] + kAnsiTitles[i].tail);
  }
  for (std::size_t i = 0; i < topTen.slots.size(); ++i) {
    const TopTenSlot& slot = topTen.slots[i];
    line(kAnsiSlots[i].head + padded(slot.name, kNameField) + padded(payText(slot.pay), kPayField) +
         kAnsiSlots[i].tail);
  }
  line(ansiBottom());
  // Resets the attributes so that the panel's colours don't run on into whatever is shown next.
  line("\x1b[0m");
  return out;
}

namespace {

// The top ten of `records` as a caller may see it: names stored before they
// were cleaned on the way in must not reach a caller's terminal either.
TopTen printableTopTen(const std::vector<PlayerRecord>& records) {
  // Selection comes before cleaning, so duplicates are judged on the names as stored.
  TopTen topTen = selectTopTen(records);
  for (TopTenSlot* slot : {&topTen.lastMonth, &topTen.allTime})
    slot->name = printableText(slot->name);
  for (TopTenSlot& slot : topTen.slots) slot.name = printableText(slot.name);
  return topTen;
}

// A bulletin kept in the board's own directory leaves the work files of a
// writer killed there; the door directory's own are cleared by the lock.
void removeLeftoversOf(const GameConfig& config) {
  for (const std::string* name : {&config.asciiBulletin, &config.ansiBulletin})
    if (name->find_first_of("/\\") != std::string::npos) removeLeftoverTemporariesOf(*name);
  // The page takes its directory from the ANSI bulletin's name, so that name alone decides here.
  if (config.webPages && config.ansiBulletin.find_first_of("/\\") != std::string::npos)
    removeLeftoverTemporariesOf(topTenPagePath(config.ansiBulletin));
}

// The web page beside the bulletins, when the sysop asked for it.
std::string topTenPageOf(const TopTen& topTen, const GameConfig& config,
                         std::string_view monthCode) {
  return topTenPage(topTen, monthCode, config.bbsName, doorTimeNow());
}

}  // namespace

// The files are replaced one after another, not as a unit: a failure at the ANSI bulletin leaves
// the new ASCII one in place.
void writeTopTenBulletins(const GameConfig& config, std::string_view monthCode) {
  const TopTen topTen = printableTopTen(readScoreFile());
  removeLeftoversOf(config);
  replaceFile(config.asciiBulletin, asciiBulletin(topTen));
  replaceFile(config.ansiBulletin, ansiBulletin(topTen, monthCode));
  if (config.webPages)
    replaceFile(topTenPagePath(config.ansiBulletin), topTenPageOf(topTen, config, monthCode));
}

// Works from the caller's records because the score file on disk need not hold them until the
// update lands.
void addTopTenBulletins(FileUpdate& update, const std::vector<PlayerRecord>& records,
                        const GameConfig& config, std::string_view monthCode) {
  const TopTen topTen = printableTopTen(records);
  removeLeftoversOf(config);
  update.replace(config.asciiBulletin, asciiBulletin(topTen));
  update.replace(config.ansiBulletin, ansiBulletin(topTen, monthCode));
  if (config.webPages)
    update.replace(topTenPagePath(config.ansiBulletin), topTenPageOf(topTen, config, monthCode));
}

std::size_t extensionDot(std::string_view name) {
  // Only the file's own name counts: a full stop in a directory ("../", "bbs.dir/")
  // is not where the extension starts.
  const std::size_t slash = name.find_last_of("/\\");
  // In "bbs.dir/top.ten.ans" the search starts at 8 and finds the full stop at 11, the first one
  // in the file's own name.
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  return name.find('.', start);
}

// Keeps any directory: "bulletins/tavrel.ans" gives "bulletins/tavrel". Without an extension the
// npos length takes the whole name.
std::string bulletinBaseName(std::string_view ansiBulletinName) {
  return std::string(ansiBulletinName.substr(0, extensionDot(ansiBulletinName)));
}

}  // namespace tav
