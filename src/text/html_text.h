#pragma once
// The web pages of the top ten and of the league: a name from a caller or
// from another board becomes HTML text that cannot act on the page, and both
// pages share one head (the dark colours of the game's screens, no script,
// nothing fetched from elsewhere).

#include <string>
#include <string_view>

namespace tav {

/// Adds the CP437 text `cp437` to `out` as HTML text in UTF-8: & < > " and '
/// as character references, every byte above 127 as its Unicode character,
/// control bytes (below 32 and DEL) left out.
void appendHtmlText(std::string& out, std::string_view cp437);
/// The same as a string.
std::string htmlText(std::string_view cp437);

/// The page's start up to and including <body>: doctype, lang, UTF-8, the
/// viewport, a content policy that lets no script run and nothing load, the
/// `title` (CP437, escaped here) and the shared style sheet.
std::string htmlPageStart(std::string_view title);
/// The page's end: </body></html> and a line end.
std::string htmlPageEnd();

}  // namespace tav
