/*
 * Builds the league's web page as one HTML string and keeps a small text copy of each half,
 * standings and hall of fame. addLeaguePage writes out the half its caller hands in, reads the
 * other back from its kept copy, renders both through leaguePage and puts the results into the
 * caller's FileUpdate, which the caller must commit. standingsText and parseStandings are a pair,
 * so a change to one format needs the other changed too.
 */
#include "ibbs/league_page.h"

#include "ibbs/run_context.h"
#include "platform/file_update.h"
#include "platform/files.h"
#include "records/record_reader.h"
#include "text/html_text.h"

namespace tav {

// Call it in rank order, since addStandings takes the place from the position in `shown`. The
// 301st player raises `total` to 301 but is not stored.
void LeagueStandings::add(std::string_view name, std::int16_t score, std::string_view bbsName,
                          std::string_view location) {
  ++total;
  if (shown.size() < kPageStandingsShown)
    shown.push_back({std::string(name), score, std::string(bbsName), std::string(location)});
}

namespace {

// `cls` goes in unescaped, so pass only fixed class names; `text` is escaped here.
void cell(std::string& out, const char* cls, std::string_view text) {
  out += "<td class=\"";
  out += cls;
  out += "\">";
  appendHtmlText(out, text);
  out += "</td>";
}

// A league table's opening: its caption and the header row, whose first
// column is the place or the month.
void openTable(std::string& out, std::string_view id, std::string_view caption,
               std::string_view firstColumn) {
  // Leaves tbody and table open: the caller adds the rows and both closing tags. `id` and
  // `caption` are not escaped.
  out += "<table id=\"" + std::string(id) + "\" class=\"league\">\n<caption>" +
         std::string(caption) + "</caption>\n";
  out += "<thead><tr><th scope=\"col\">" + std::string(firstColumn) +
         "</th><th scope=\"col\">Player</th>"
         "<th scope=\"col\">Score</th><th scope=\"col\">Board</th>"
         "<th scope=\"col\">Location</th></tr></thead>\n<tbody>\n";
}

// One player's row after its row header (escaped text): the board's own
// players are marked.
void addRow(std::string& out, bool own, std::string_view rowHeader, const std::string& name,
            int score, const std::string& bbsName, const std::string& location) {
  out += own ? "<tr class=\"own\"><th scope=\"row\">" : "<tr><th scope=\"row\">";
  appendHtmlText(out, rowHeader);
  out += "</th>";
  cell(out, "player", name);
  out += "<td class=\"score\">" + std::to_string(score) + "</td>";
  cell(out, "bbs", bbsName);
  cell(out, "location", location);
  out += "</tr>\n";
}

// Places simply count up, so two leaders with equal scores get 1 and 2. A row counts as the
// board's own only when its board name equals `own` exactly, case included.
void addStandings(std::string& out, const LeagueStandings& standings, std::string_view own) {
  openTable(out, "standings", "Current Scores", "Place");
  int place = 0;
  for (const ScoreRecord& r : standings.shown)
    addRow(out, r.bbsName == own, std::to_string(++place), r.name, r.score, r.bbsName, r.location);
  out += "</tbody>\n</table>\n";
}

void addHallOfFame(std::string& out, const std::vector<HallOfFameEntry>& entries,
                   std::string_view own) {
  openTable(out, "hall-of-fame", "Tavrel Hall of Fame", "Month");
  for (const HallOfFameEntry& e : entries)
    if (e.score != 0)
      addRow(out, e.bbsName == own, e.monthLabel, e.name, e.score, e.bbsName, e.location);
  out += "</tbody>\n</table>\n";
}

// Takes the first entry with a score: 0, 120, 90 shows the 120. With none, not even the empty list
// is written.
void addLastWinner(std::string& out, const std::vector<HallOfFameEntry>& entries) {
  for (const HallOfFameEntry& e : entries) {
    if (e.score == 0) continue;
    // The hall of fame lists the newest month first.
    out += "<dl>\n<dt>Last Month's League Winner</dt><dd id=\"last-winner\">";
    appendHtmlText(out, e.name);
    out += " of ";
    appendHtmlText(out, e.bbsName);
    out += " with " + std::to_string(e.score) + " Points (";
    appendHtmlText(out, e.monthLabel);
    out += ")</dd>\n</dl>\n";
    return;
  }
}

}  // namespace

std::string leaguePage(const LeagueStandings& standings,
                       const std::vector<HallOfFameEntry>& hallOfFame,
                       std::string_view ownBbsName) {
  std::string out = htmlPageStart("Tavrel InterBBS League - " + std::string(ownBbsName));
  out += "<header>\n<h1>TAVREL</h1>\n<h2>Inter-BBS Current Scores</h2>\n<p class=\"board\">";
  appendHtmlText(out, ownBbsName);
  out += "</p>\n";
  // The time is empty when no standings have been kept yet, and the line is then left out.
  if (!standings.processed.empty()) {
    out += "<p class=\"time\">As Processed ";
    appendHtmlText(out, standings.processed);
    out += "</p>\n";
  }
  out += "</header>\n<main>\n";
  addLastWinner(out, hallOfFame);
  addStandings(out, standings, ownBbsName);
  const auto shown = static_cast<long>(standings.shown.size());
  out += "<p class=\"note\" id=\"count\">";
  // With 1250 ranked and 300 shown this gives "The first 300 of 1250"; an empty league falls to
  // the other branch as "0 players".
  if (shown < standings.total) {
    out += "The first " + std::to_string(shown) + " of " + std::to_string(standings.total) +
           " players; the board's league bulletin lists them all.";
  } else {
    out += std::to_string(standings.total) +
           (standings.total == 1 ? " player in the league." : " players in the league.");
  }
  out += "</p>\n";
  addHallOfFame(out, hallOfFame, ownBbsName);
  out += "</main>\n";
  out += htmlPageEnd();
  return out;
}

std::string standingsText(const LeagueStandings& standings) {
  std::string out =
      "\"" + standings.processed + "\",\"" + std::to_string(standings.total) + "\"\r\n";
  for (const ScoreRecord& r : standings.shown) out += scoreRecordText(r);
  return out;
}

// Without a line feed the whole text is the head line and there are no records.
LeagueStandings parseStandings(std::string_view bytes, std::string_view source) {
  const std::size_t end = bytes.find('\n');
  const std::string_view head = bytes.substr(0, end);
  RecordReader reader{std::string(head), std::string(source)};
  LeagueStandings standings;
  standings.processed = reader.readText();
  for (const char c : reader.readText()) {
    // Stops at the first character that is no digit, so "12x4" gives 12. The bound is tested
    // before multiplying: the total can reach at most 1000000009, which still fits a 32-bit long.
    if (c < '0' || c > '9' || standings.total > 100000000) break;
    standings.total = standings.total * 10 + (c - '0');
  }
  const std::string_view rest = end == std::string_view::npos ? "" : bytes.substr(end + 1);
  standings.shown = parseScoreRecords(rest, source);
  return standings;
}

void addLeaguePage(FileUpdate& update, const RunContext& run, const LeagueStandings* standings,
                   const std::vector<HallOfFameEntry>* hallOfFame) {
  const std::string standingsFile = run.path(kPageStandingsName);
  const std::string hallOfFameFile = run.path(kPageHallOfFameName);
  LeagueStandings keptStandings;
  std::vector<HallOfFameEntry> keptHallOfFame;
  // A new half is used straight from memory, because its file still holds the old data until the
  // commit. A half with neither new data nor a copy stays empty, and the page shows its table
  // without rows.
  if (standings) {
    update.replace(standingsFile, standingsText(*standings));
  } else if (fileExists(standingsFile)) {
    keptStandings = parseStandings(readFile(standingsFile), standingsFile);
  }
  if (hallOfFame) {
    std::string text;
    // Entries with score 0 are kept in the copy too; they are dropped only when the page is
    // rendered.
    for (const HallOfFameEntry& e : *hallOfFame) text += hallOfFameEntryText(e);
    update.replace(hallOfFameFile, std::move(text));
  } else if (fileExists(hallOfFameFile)) {
    keptHallOfFame = parseHallOfFame(readFile(hallOfFameFile), hallOfFameFile);
  }
  update.replace(run.path(kLeaguePageName),
                 leaguePage(standings ? *standings : keptStandings,
                            hallOfFame ? *hallOfFame : keptHallOfFame, run.bbsName));
}

}  // namespace tav
