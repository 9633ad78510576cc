/*
 * Turns an already selected TopTen into one HTML page by appending to a single string: a table, an
 * SVG bar chart, the two special scorers and the time of the update. The `filled` test decides
 * which slots appear in the table and chart, and whether there is a chart at all. Player names and
 * the board's name go in through appendHtmlText, while labels and the month come from fixed texts.
 * topTenPagePath works out separately where the page belongs.
 */
#include "game/top_ten_page.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "text/html_text.h"

namespace tav {
namespace {

std::string payText(int pay) { return "$" + std::to_string(pay); }

// The positive pay matters as much as the name: addChart divides by the best pay.
bool filled(const TopTenSlot& slot) { return !slot.name.empty() && slot.pay > 0; }

// The same moment twice: year first for the datetime attribute, month first for the reader. 7
// March 2031, 09:05:00 gives 2031-03-07T09:05:00 and 03-07-2031 09:05:00.
std::string timeElement(const LocalTime& when) {
  char machine[32];
  char shown[32];
  std::snprintf(machine, sizeof machine, "%04d-%02d-%02dT%02d:%02d:%02d", when.year, when.month,
                when.day, when.hour, when.minute, when.second);
  std::snprintf(shown, sizeof shown, "%02d-%02d-%04d %02d:%02d:%02d", when.month, when.day,
                when.year, when.hour, when.minute, when.second);
  return std::string("<time datetime=\"") + machine + "\">" + shown + "</time>";
}

// `month` is appended without escaping, which holds as long as it comes from monthName's fixed
// list.
void addTable(std::string& out, const TopTen& topTen, const std::string& month) {
  out += "<table id=\"top-ten\">\n<caption>Top Controllers for " + month + "</caption>\n";
  out +=
      "<thead><tr><th scope=\"col\">Rank</th><th scope=\"col\">Name</th>"
      "<th scope=\"col\">Pay</th></tr></thead>\n<tbody>\n";
  for (std::size_t i = 0; i < topTen.slots.size(); ++i) {
    const TopTenSlot& slot = topTen.slots[i];
    if (!filled(slot)) continue;
    out += "<tr><th scope=\"row\">" + std::to_string(i + 1) + "</th><td class=\"name\">";
    appendHtmlText(out, slot.name);
    out += "</td><td class=\"pay\">" + payText(slot.pay) + "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n";
}

// The bars scale to the best pay; the picture scales to the screen (a
// viewBox, no width of its own). Its title and description say in words what
// it shows, for a reader that cannot see it.
void addChart(std::string& out, const TopTen& topTen) {
  // In viewBox units, not pixels. A bar and its gap make a row of 30, and the longest bar spans
  // 330.
  constexpr int kBarHeight = 24;
  constexpr int kGap = 6;
  constexpr int kLabelWidth = 30;
  constexpr int kBarRoom = 330;
  // Must be above 0, so topTenPage calls this function only when some slot is filled.
  const int best =
      std::max_element(topTen.slots.begin(), topTen.slots.end(),
                       [](const TopTenSlot& a, const TopTenSlot& b) { return a.pay < b.pay; })
          ->pay;
  // Gathered in the same loop as the bars but kept apart, since the description goes into the SVG
  // ahead of them.
  std::string desc;
  std::string bars;
  // Counts bars drawn and sets their height on the picture; `i` gives the rank, so a skipped slot
  // leaves no hole.
  int row = 0;
  for (std::size_t i = 0; i < topTen.slots.size(); ++i) {
    const TopTenSlot& slot = topTen.slots[i];
    if (!filled(slot)) continue;
    if (!desc.empty()) desc += "; ";
    desc += std::to_string(i + 1) + ". ";
    appendHtmlText(desc, slot.name);
    desc += " " + payText(slot.pay);
    const int y = row * (kBarHeight + kGap);
    // Multiplies before dividing, or every bar below the best would come to 0. With a best of
    // 1000, a pay of 250 gives 82 and its figure fits inside; 240 gives 79 and the figure goes
    // after the bar. A tiny pay still shows as 1.
    const int width = std::max(1, static_cast<int>(static_cast<long>(slot.pay) * kBarRoom / best));
    bars += "<text x=\"0\" y=\"" + std::to_string(y + 17) + "\" fill=\"#ff5\">" +
            std::to_string(i + 1) + "</text>";
    bars += "<rect x=\"" + std::to_string(kLabelWidth) + "\" y=\"" + std::to_string(y) +
            "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(kBarHeight) +
            "\" fill=\"" + (i == 0 ? "#ff5" : "#55f") + "\"/>";
    // The pay inside its bar, or after a bar too short to hold it.
    const bool inside = width >= 80;
    // Inside, the text starts at 34; after a bar of 79 it starts at 113. Black is used only on the
    // first bar's light fill.
    bars += "<text x=\"" + std::to_string(kLabelWidth + (inside ? 4 : width + 4)) + "\" y=\"" +
            std::to_string(y + 17) + "\" fill=\"" + (inside && i == 0 ? "#000" : "#fff") + "\">" +
            payText(slot.pay) + "</text>\n";
    ++row;
  }
  // No gap after the last bar: ten rows give 10 * 30 - 6 = 294.
  const int height = row * (kBarHeight + kGap) - kGap;
  out += "<figure>\n<svg viewBox=\"0 0 " + std::to_string(kLabelWidth + kBarRoom + 40) + " " +
         std::to_string(height) +
         "\" role=\"img\" aria-labelledby=\"chart-title chart-desc\" "
         "xmlns=\"http://www.w3.org/2000/svg\" font-family=\"monospace\" font-size=\"16\">\n";
  // The ids here and on the description must match the aria-labelledby list above.
  out += "<title id=\"chart-title\">Pay of the top ten</title>\n";
  out += "<desc id=\"chart-desc\">" + desc + "</desc>\n";
  out += bars;
  out += "</svg>\n<figcaption>Pay of the top ten</figcaption>\n</figure>\n";
}

// No `filled` test here: an empty slot still gets its entry, with no name and 0 Points.
void addScorer(std::string& out, const char* label, const TopTenSlot& who) {
  out += "<dt>";
  out += label;
  out += "</dt><dd>";
  appendHtmlText(out, who.name);
  out += " with " + std::to_string(who.pay) + " Points</dd>\n";
}

}  // namespace

std::string topTenPage(const TopTen& topTen, std::string_view monthCode, std::string_view bbsName,
                       const LocalTime& when) {
  const std::string month = monthName(monthCode);
  std::string out = htmlPageStart("Tavrel Top Ten - " + std::string(bbsName));
  out += "<header>\n<h1>TAVREL</h1>\n<p class=\"board\">";
  appendHtmlText(out, bbsName);
  out += "</p>\n</header>\n<main>\n<h2>Top Ten</h2>\n";
  const bool anyone = std::any_of(topTen.slots.begin(), topTen.slots.end(), filled);
  addTable(out, topTen, month);
  if (anyone) {
    addChart(out, topTen);
  } else {
    out += "<p class=\"note\">No games recorded this month yet.</p>\n";
  }
  out += "<dl>\n";
  addScorer(out, "Last Month's High Scorer", topTen.lastMonth);
  addScorer(out, "All Time High Scorer", topTen.allTime);
  out += "</dl>\n</main>\n<footer>Updated " + timeElement(when) + "</footer>\n";
  out += htmlPageEnd();
  return out;
}

std::string topTenPagePath(std::string_view ansiBulletinName) {
  // The separator stays with the directory: "bulletins/tavrel.ans" gives "bulletins/tavrel.htm".
  const std::size_t slash = ansiBulletinName.find_last_of("/\\");
  const std::string_view dir =
      slash == std::string_view::npos ? std::string_view() : ansiBulletinName.substr(0, slash + 1);
  return std::string(dir) + std::string(kTopTenPageName);
}

}  // namespace tav
