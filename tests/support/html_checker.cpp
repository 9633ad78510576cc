/*
 * Checks a page in three passes that share one list of errors: the raw bytes, then the markup,
 * then what the finished tree must contain. Reader walks the page once with a single position,
 * pos, and builds the tree by recursion, one readContent call for each open element. A fault is
 * recorded and reading goes on, so one check can report several. checkHtml runs the passes in
 * order and returns the root element with the errors, and tableRows then picks cell texts out of
 * that tree.
 */
#include "support/html_checker.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

namespace tav::testing {

// The pointer leads into this node, so it is good only while the node lives and its attributes
// stay unchanged.
const std::string* HtmlNode::attribute(std::string_view attributeName) const {
  for (const auto& [key, value] : attributes)
    if (key == attributeName) return &value;
  return nullptr;
}

// Only text nodes, those with an empty name, hold text of their own; an element's text is that of
// its children joined in document order with nothing between them.
std::string HtmlNode::textContent() const {
  if (name.empty()) return text;
  std::string out;
  for (const HtmlNode& child : children) out += child.textContent();
  return out;
}

// Looks depth first, so with a doubled id the first in document order is found.
const HtmlNode* HtmlNode::byId(std::string_view id) const {
  if (const std::string* own = attribute("id"); own && *own == id) return this;
  for (const HtmlNode& child : children)
    if (const HtmlNode* found = child.byId(id)) return found;
  return nullptr;
}

// A match is searched further too, so nested elements of the same name are all listed, the outer
// one first.
std::vector<const HtmlNode*> HtmlNode::all(std::string_view elementName) const {
  std::vector<const HtmlNode*> out;
  if (name == elementName) out.push_back(this);
  for (const HtmlNode& child : children) {
    const auto below = child.all(elementName);
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

namespace {

// What the pages may hold: anything else (script, img, iframe, link, a
// handler attribute, a source to fetch) is an error.
const std::set<std::string, std::less<>> kElements = {
    "html", "head", "meta",   "title",      "style", "body",  "header", "main", "footer", "h1",
    "h2",   "p",    "table",  "caption",    "thead", "tbody", "tr",     "th",   "td",     "dl",
    "dt",   "dd",   "figure", "figcaption", "svg",   "desc",  "rect",   "text", "time"};
// One list serves every element: an attribute named here is accepted on any of them.
const std::set<std::string, std::less<>> kAttributes = {
    "lang",  "charset", "name",  "content",         "http-equiv", "id",          "class",
    "scope", "viewBox", "role",  "aria-labelledby", "xmlns",      "font-family", "font-size",
    "x",     "y",       "width", "height",          "fill",       "datetime"};
// Elements without content or an end tag; readContent does not descend into them.
const std::set<std::string, std::less<>> kVoid = {"meta"};

// Every error path must still move pos forward or leave its loop, or a bad page would be read
// forever. ids spans the whole page, since an id may occur only once in it.
struct Reader {
  std::string_view page;
  std::size_t pos = 0;
  std::vector<std::string> errors;
  std::set<std::string> ids;

  // The offset is where the reader stands when it reports, which is often just behind the fault.
  void error(const std::string& what) {
    errors.push_back(what + " at byte " + std::to_string(pos));
  }

  // substr throws when pos lies beyond the end of the page, so callers test the position first.
  bool startsWith(std::string_view s) const { return page.substr(pos).starts_with(s); }

  // A character reference; only those the pages use.
  std::string reference() {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kRefs = {
        {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}}};
    for (const auto& [ref, ch] : kRefs) {
      if (startsWith(ref)) {
        pos += ref.size();
        return std::string(ch);
      }
    }
    // The & is kept as text and one byte is consumed, so reading goes on with what follows it.
    error("a bare & or an unknown reference");
    ++pos;
    return "&";
  }

  // Returns an empty string and leaves pos alone when no letter, digit or hyphen stands there.
  // Case is kept, so <P> is not found among the allowed elements.
  std::string name() {
    const std::size_t start = pos;
    while (pos < page.size() &&
           (std::isalnum(static_cast<unsigned char>(page[pos])) || page[pos] == '-'))
      ++pos;
    return std::string(page.substr(start, pos - start));
  }

  // Tabs and carriage returns are not skipped; inside a tag they end up as stray characters.
  void skipSpace() {
    while (pos < page.size() && (page[pos] == ' ' || page[pos] == '\n')) ++pos;
  }

  // Raw text up to </name>: the style sheet.
  std::string rawText(const std::string& element) {
    // The text is taken as it stands, with no references decoded, and pos is left on the end tag
    // for the caller to step over.
    const std::string end = "</" + element + ">";
    const std::size_t at = page.find(end, pos);
    if (at == std::string_view::npos) {
      error("<" + element + "> never closed");
      pos = page.size();
      return {};
    }
    std::string text(page.substr(pos, at - pos));
    pos = at;
    return text;
  }

  // Starts behind the element's name and stops behind the > or />. selfClosed is only ever set to
  // true, so the caller must pass it in as false.
  void readAttributes(HtmlNode& node, bool& selfClosed) {
    for (;;) {
      skipSpace();
      if (pos >= page.size()) return error("a tag never ends");
      if (page[pos] == '>') {
        ++pos;
        return;
      }
      if (startsWith("/>")) {
        pos += 2;
        selfClosed = true;
        return;
      }
      const std::string key = name();
      if (key.empty()) {
        error("a stray character in a tag");
        ++pos;
        continue;
      }
      // An attribute that is not allowed is still read and stored, which keeps the reader in step
      // with the rest of the tag.
      if (!kAttributes.contains(key)) error("attribute " + key + " is not allowed");
      if (!startsWith("=\"")) {
        error("attribute " + key + " has no quoted value");
        continue;
      }
      pos += 2;
      std::string value;
      // Decodes while it reads: "a&lt;b" is stored as a<b.
      while (pos < page.size() && page[pos] != '"') {
        if (page[pos] == '<') error("< in an attribute");
        if (page[pos] == '&') {
          value += reference();
        } else {
          value += page[pos++];
        }
      }
      // Steps over the closing quote. In a value that never ends this goes one past the page,
      // which the test at the head of the loop catches before startsWith is called.
      ++pos;
      // Must come before the attribute is added, or it would find itself.
      if (node.attribute(key)) error("attribute " + key + " twice");
      if (key == "id" && !ids.insert(value).second) error("id " + value + " twice");
      node.attributes.emplace_back(key, value);
    }
  }

  // The children of `parent` up to its end tag.
  void readContent(HtmlNode& parent, bool inSvg) {
    std::string text;
    // Called before each tag, so text and elements keep their order among the children:
    // a<h1>b</h1>c gives three.
    const auto flushText = [&] {
      if (!text.empty()) parent.children.push_back({"", {}, {}, text});
      text.clear();
    };
    while (pos < page.size()) {
      const char c = page[pos];
      if (c == '<') {
        flushText();
        if (startsWith("</")) {
          pos += 2;
          const std::string end = name();
          // A wrong end tag still closes the current element. In <p><dl></p> the </p> closes the
          // dl, and the p is then reported as never closed.
          if (end != parent.name) error("</" + end + "> closes <" + parent.name + ">");
          if (pos >= page.size() || page[pos] != '>') error("an end tag never ends");
          ++pos;
          return;
        }
        if (startsWith("<!--")) {
          error("a comment");
          pos += 4;
          continue;
        }
        ++pos;
        HtmlNode child;
        child.name = name();
        if (child.name.empty()) error("a < that starts no tag");
        if (!kElements.contains(child.name)) error("element " + child.name + " is not allowed");
        bool selfClosed = false;
        readAttributes(child, selfClosed);
        const bool svg = inSvg || child.name == "svg";
        // Judged by the surroundings, not by the child: a self-closed <svg/> outside a picture is
        // an error, a <rect/> inside one is not.
        if (selfClosed && !inSvg) error("<" + child.name + "/> outside the picture");
        if (!selfClosed && !kVoid.contains(child.name)) {
          // A style sheet may hold > as a selector, so it is not read as markup.
          if (child.name == "style") {
            child.children.push_back({"", {}, {}, rawText("style")});
            pos += std::string_view("</style>").size();
          } else {
            readContent(child, svg);
          }
        }
        parent.children.push_back(std::move(child));
        continue;
      }
      if (c == '>') error("a bare > in text");
      if (c == '&') {
        text += reference();
        continue;
      }
      text += c;
      ++pos;
    }
    if (!parent.name.empty()) error("<" + parent.name + "> never closed");
  }
};

// Valid UTF-8, and no control characters but the line end.
void checkBytes(std::string_view page, std::vector<std::string>& errors) {
  for (std::size_t i = 0; i < page.size();) {
    const auto b = static_cast<unsigned char>(page[i]);
    if (b < 0x80) {
      if ((b < 32 && b != '\n') || b == 0x7f)
        errors.push_back("control byte " + std::to_string(b) + " at byte " + std::to_string(i));
      ++i;
      continue;
    }
    // The first byte gives the length. 0x80 to 0xc1 get 0 and are refused: they are continuation
    // bytes or would begin an overlong form. For c3 a9 the length is 2, and a9 & c0 is 80, as it
    // must be.
    const std::size_t length = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc2 ? 2 : 0;
    bool good = length > 0 && i + length <= page.size();
    for (std::size_t k = 1; good && k < length; ++k)
      good = (static_cast<unsigned char>(page[i + k]) & 0xc0) == 0x80;
    if (!good) {
      errors.push_back("bad UTF-8 at byte " + std::to_string(i));
      // Only one byte is skipped, so a good character right behind a bad byte is still recognised.
      ++i;
      continue;
    }
    // U+0080 to U+009F are encoded as c2 80 to c2 9f.
    if (length == 2 && b == 0xc2 && static_cast<unsigned char>(page[i + 1]) < 0xa0)
      errors.push_back("a C1 control at byte " + std::to_string(i));
    i += length;
  }
}

void checkStructure(const HtmlNode& html, std::vector<std::string>& errors) {
  const auto need = [&](bool ok, const std::string& what) {
    if (!ok) errors.push_back(what);
  };
  need(html.name == "html", "the root is not <html>");
  need(html.attribute("lang") && !html.attribute("lang")->empty(), "<html> has no lang");
  const auto heads = html.all("head");
  need(heads.size() == 1, "not one <head>");
  if (heads.size() == 1) {
    const HtmlNode* first = nullptr;
    // Skips the text nodes, such as line ends, that stand before the first element.
    for (const HtmlNode& child : heads[0]->children)
      if (!child.name.empty()) {
        first = &child;
        break;
      }
    need(first && first->name == "meta" && first->attribute("charset") &&
             *first->attribute("charset") == "utf-8",
         "<meta charset=\"utf-8\"> is not the head's first element");
  }
  bool viewport = false;
  for (const HtmlNode* meta : html.all("meta"))
    if (meta->attribute("name") && *meta->attribute("name") == "viewport") viewport = true;
  need(viewport, "no viewport");
  const auto titles = html.all("title");
  need(!titles.empty() && !titles[0]->textContent().empty(), "no title");
  need(html.all("body").size() == 1, "not one <body>");
  for (const HtmlNode* th : html.all("th")) {
    const std::string* scope = th->attribute("scope");
    need(scope && (*scope == "col" || *scope == "row"), "a <th> without scope");
  }
  for (const HtmlNode* svg : html.all("svg")) {
    need(svg->attribute("role") && svg->attribute("aria-labelledby"),
         "a picture without a text alternative");
    need(!svg->all("desc").empty() && !svg->all("desc")[0]->textContent().empty(),
         "a picture without a description");
    // With a viewBox and no width the picture can scale to the screen.
    need(svg->attribute("viewBox") != nullptr && svg->attribute("width") == nullptr,
         "a picture of fixed size");
  }
  for (const HtmlNode* style : html.all("style")) {
    const std::string css = style->textContent();
    need(css.find("url(") == std::string::npos && css.find("@import") == std::string::npos,
         "the style sheet fetches something");
    // No width past a phone's screen.
    for (std::size_t at = css.find("px"); at != std::string::npos; at = css.find("px", at + 2)) {
      std::size_t start = at;
      while (start > 0 && std::isdigit(static_cast<unsigned char>(css[start - 1]))) --start;
      // Reads the digits directly before "px": 320px passes, 321px is reported. Without digits
      // start equals at, and the test keeps stoi from throwing on an empty string.
      if (start < at && std::stoi(css.substr(start, at - start)) > 320)
        errors.push_back("a fixed width of " + css.substr(start, at - start) + "px");
    }
  }
}

}  // namespace

HtmlCheck checkHtml(std::string_view page) {
  HtmlCheck check;
  checkBytes(page, check.errors);
  Reader reader;
  reader.page = page;
  constexpr std::string_view kDoctype = "<!DOCTYPE html>\n";
  if (!page.starts_with(kDoctype)) {
    reader.error("no <!DOCTYPE html>");
  } else {
    // Without the doctype reading starts at the first byte, so the rest of the page is still
    // checked.
    reader.pos = kDoctype.size();
  }
  HtmlNode top;
  reader.readContent(top, false);
  std::size_t elements = 0;
  for (const HtmlNode& child : top.children) {
    if (!child.name.empty()) {
      ++elements;
      // With several root elements the last one is kept; with none the document stays an empty
      // node, and checkStructure reports what it lacks.
      check.document = child;
    } else if (child.text.find_first_not_of('\n') != std::string::npos) {
      reader.error("text outside <html>");
    }
  }
  if (elements != 1) reader.error("not one root element");
  check.errors.insert(check.errors.end(), reader.errors.begin(), reader.errors.end());
  checkStructure(check.document, check.errors);
  return check;
}

// Looks only at rows directly inside a tbody, so header rows in a thead are left out. A missing
// table and a table without rows both give an empty result, so a test that expects no rows should
// check byId as well.
std::vector<std::vector<std::string>> tableRows(const HtmlNode& document, std::string_view id) {
  std::vector<std::vector<std::string>> rows;
  const HtmlNode* table = document.byId(id);
  if (!table) return rows;
  for (const HtmlNode* body : table->all("tbody")) {
    for (const HtmlNode& tr : body->children) {
      if (tr.name != "tr") continue;
      std::vector<std::string> cells;
      for (const HtmlNode& cell : tr.children)
        if (cell.name == "td" || cell.name == "th") cells.push_back(cell.textContent());
      rows.push_back(std::move(cells));
    }
  }
  return rows;
}

}  // namespace tav::testing
