/*
 * Turns CP437 text into HTML and wraps a page around it. Text is escaped in one place,
 * appendHtmlText: htmlText collects its output in a new string, and htmlPageStart sends the title
 * through it. A page is htmlPageStart, the body's markup, then htmlPageEnd, in that order, since
 * the start leaves the body element open for the end to close.
 */
#include "text/html_text.h"

#include "text/cp437.h"

namespace tav {

void appendHtmlText(std::string& out, std::string_view cp437) {
  for (const char c : cp437) {
    // Plain char may be signed: 0x82 would then be -126, pass the test for values below 32 and be
    // dropped as a control byte.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      // The input is read once and the output is never scanned again, so the & of a reference is
      // not itself escaped: a<b gives a&lt;b.
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // This break leaves the switch, not the loop, so the next byte follows. Tab, CR and LF go
        // too: A, tab, B becomes AB.
        if (byte < 32 || byte == 0x7f) break;  // a control byte has no place on a page
        if (byte < 0x80) {
          out += c;
        } else {
          out += cp437ToUtf8(byte);
        }
    }
  }
}

std::string htmlText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  appendHtmlText(out, cp437);
  return out;
}

namespace {

// The PC's colours on black: light grey text, yellow headings, the blue panel
// of the top-ten bulletin, cyan for the own board, red rules. Nothing has a
// width past the screen: the body shrinks to a phone, long names wrap.
constexpr std::string_view kStyle =
    "*{box-sizing:border-box}"
    "html{background:#000;color:#aaa;color-scheme:dark}"
    "body{margin:0 auto;padding:1rem .5rem;max-width:52rem;"
    "font:1rem/1.4 \"DejaVu Sans Mono\",\"Liberation Mono\",Consolas,monospace}"
    "h1,h2{color:#ff5;font-weight:bold;text-align:center;margin:.5rem 0}"
    "h1{font-size:1.5rem;letter-spacing:.3em}h2{font-size:1.1rem}"
    "p{margin:.5rem 0;text-align:center}"
    ".board{color:#5ff}.note{color:#f5f}.time{color:#f55}"
    "table{width:100%;border-collapse:collapse;margin:.75rem 0;background:#00a;color:#fff}"
    "caption{color:#ff5;padding:.25rem;font-weight:bold}"
    "th,td{padding:.2rem .4rem;text-align:left;vertical-align:top;"
    "overflow-wrap:anywhere;word-break:break-word}"
    "thead th{color:#ff5;border-bottom:2px solid #a00;white-space:nowrap}"
    "tbody th{color:#ff5;font-weight:normal}"
    "td.pay,td.score{text-align:right;color:#ff5;white-space:nowrap}"
    "table.league{background:#000}table.league tbody th{color:#5f5}"
    "td.player{color:#f55}tr.own td.player{color:#5ff}"
    "td.bbs{color:#f5f}td.location{color:#f55}"
    "dl{margin:.75rem 0}dt{color:#ff5}dd{margin:0 0 .4rem 1.5rem;color:#5ff;"
    "overflow-wrap:anywhere}"
    "figure{margin:.75rem 0}figcaption{color:#ff5;text-align:center}"
    "svg{display:block;width:100%;max-width:36rem;height:auto;margin:0 auto;background:#000}"
    "footer{margin-top:1rem;text-align:center;color:#f55}"
    "@media (max-width:30rem){table{font-size:.8rem}th,td{padding:.15rem .25rem}}";

}  // namespace

std::string htmlPageStart(std::string_view title) {
  std::string out =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; img-src 'none'; script-src 'none'\">\n"
      "<title>";
  appendHtmlText(out, title);
  out += "</title>\n<style>";
  // Added unescaped: a style element does not decode references, so &quot; would break the quoted
  // font names. The policy's 'unsafe-inline' for styles lets this inline sheet apply.
  out += kStyle;
  out += "</style>\n</head>\n<body>\n";
  return out;
}

std::string htmlPageEnd() { return "</body>\n</html>\n"; }

}  // namespace tav
