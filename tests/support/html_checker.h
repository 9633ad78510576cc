#pragma once
// A small strict reader of the web pages the programs write: it accepts only
// the HTML those pages are meant to be (well-formed, every tag closed, every
// attribute quoted, text escaped, UTF-8 without controls, nothing that runs
// or loads) and gives the document as a tree, so tests look at rows as a
// browser would see them.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tav::testing {

struct HtmlNode {
  std::string name;                                             // empty for a text node
  std::vector<std::pair<std::string, std::string>> attributes;  // values decoded
  std::vector<HtmlNode> children;
  std::string text;  // a text node's text, decoded

  /// The attribute's value; null when it has none.
  const std::string* attribute(std::string_view attributeName) const;
  /// The decoded text of the node and everything below it.
  std::string textContent() const;
  /// The first element below (or at) the node with this id; null when none.
  const HtmlNode* byId(std::string_view id) const;
  /// Every element below (or at) the node of that name, in document order.
  std::vector<const HtmlNode*> all(std::string_view elementName) const;
};

struct HtmlCheck {
  HtmlNode document;  // the <html> element
  std::vector<std::string> errors;
};

/// Reads `page` and lists what is wrong with it (nothing for a good page).
HtmlCheck checkHtml(std::string_view page);

/// The rows of the body of the table with id `id`: each row's cells' text.
std::vector<std::vector<std::string>> tableRows(const HtmlNode& document, std::string_view id);

}  // namespace tav::testing
