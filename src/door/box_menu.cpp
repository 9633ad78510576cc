// Framed boxes with an optional shadow, and the box menu with its moving
// markers and hot letters.

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "door/door_state.h"
#include "text/pc_colours.h"
#include "text/text_helpers.h"

namespace tav {

namespace {

// piecesFor fills these by position, so their order has to match its lists.
struct BoxPieces {
  char topLeft, horizontal, topRight, bottomRight, bottomLeft, vertical;
};

// A style without a case of its own, such as 0 or 1, gets the default frame; no number is refused.
BoxPieces piecesFor(int style) {
  switch (style) {
    case 2:
      return {'\xD5', '\xCD', '\xB8', '\xBE', '\xD4', '\xB3'};
    case 3:
      return {'\xD6', '\xC4', '\xB7', '\xBD', '\xD3', '\xBA'};
    case 4:
      return {'\xC9', '\xCD', '\xBB', '\xBC', '\xC8', '\xBA'};
    default:
      return {'\xDA', '\xC4', '\xBF', '\xD9', '\xC0', '\xB3'};
  }
}

constexpr char kShadow = '\xDB';

// The attribute holds the foreground in its low four bits and the background above them: 31 gives
// foreground 15 on background 1.
void restoreColours(Door& door, int attribute) { doorColor(door, attribute % 16, attribute / 16); }

// The widest items a box menu holds on an 80-column screen, without and
// with the shadow.
constexpr std::size_t kMostItemWidth = 72, kMostShadowedItemWidth = 69;

// The shadow lies one row down and two columns to the right. A box over columns 10 to 20 and rows
// 5 to 8 gets columns 21 and 22 in rows 6 to 8, then row 9 from column 12 to 22. It ends with the
// colours reset, so the caller has to restore its own.
void drawShadow(Door& door, int left, int top, int right, int bottom) {
  doorColor(door, kDarkGrey, kBlack);
  for (int row = top + 1; row <= bottom; ++row)
    doorPrintAt(door, row, right + 1, std::string(2, kShadow));
  doorPrintAt(door, bottom + 1, left + 2, repeated(kShadow, right - left + 1));
  doorPrint(door, detail::kResetText);
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The items are held by reference, so the list has to outlive the menu.
struct Menu {
  const std::vector<std::string>& items;
  int top, left, right;
};

void drawItems(Door& door, const Menu& menu, int width, int itemForeground, int hotForeground,
               int background) {
  // Every row fills the inside of the frame, width + 6 columns. With width 10, a four-letter item
  // takes 3 blanks, its hot letter, 3 more letters and 9 blanks: 16 in all.
  const int column = menu.left - 2;
  doorPrintAt(door, menu.top + 1, column, repeated(' ', width + 6));
  int row = menu.top + 2;
  for (const std::string& item : menu.items) {
    doorPrintAt(door, row++, column, "   ");
    doorColor(door, hotForeground, background);
    doorPrint(door, item.substr(0, 1));
    doorColor(door, itemForeground, background);
    // The min keeps an empty item from throwing, as substr does when it starts past the end.
    doorPrint(door, item.substr(std::min<std::size_t>(1, item.size())) +
                        repeated(' ', width + 3 - std::ssize(item)));
  }
  doorPrintAt(door, row, column, repeated(' ', width + 6));
}

void moveMarkers(Door& door, const Menu& menu, int marked, int selected) {
  // 0 means that no marker is drawn yet. Item n stands in row top + n + 1, the same row drawItems
  // gives it.
  if (marked > 0) {
    doorPrintAt(door, menu.top + marked + 1, menu.left - 1, " ");
    doorPrintAt(door, menu.top + marked + 1, menu.right + 2, " ");
  }
  doorPrintAt(door, menu.top + selected + 1, menu.left - 1, ">");
  doorPrintAt(door, menu.top + selected + 1, menu.right + 2, "<\x1b[D");  // the cursor rests on "<"
}

int nextSelection(const std::string& key, int selected, int count) {
  if (key == kKeyUp || key == "8")
    --selected;
  else if (key == kKeyDown || key == "2")
    ++selected;
  else if (key == kKeyHome || key == "7")
    selected = 1;
  else if (key == kKeyEnd || key == "1")
    selected = count;
  // Moving past either end wraps round: up from item 1 gives the last one, down from the last
  // gives item 1. Other keys leave the selection as it is.
  if (selected < 1) return count;
  if (selected > count) return 1;
  return selected;
}

// The item whose first letter is the key, or 0.
int hotItem(const Menu& menu, const std::string& key) {
  // Keys that arrive as several characters, such as escape sequences, are no hot letters. The key
  // must already be in upper case, as chooseItem makes it; of two items with the same first
  // letter, the earlier one wins.
  if (key.size() != 1) return 0;
  for (std::size_t i = 0; i < menu.items.size(); ++i)
    if (!menu.items[i].empty() && upper(menu.items[i][0]) == key[0]) return static_cast<int>(i) + 1;
  return 0;
}

int chooseItem(Door& door, const Menu& menu) {
  const int count = static_cast<int>(menu.items.size());
  int selected = 1, marked = 0;
  std::string key;
  for (bool first = true;; first = false) {
    if (marked != selected) {
      moveMarkers(door, menu, marked, selected);
      marked = selected;
    }
    if (!first) {
      // The hot letter is looked up after nextSelection has run, so for an item that starts with
      // "2" the key "2" picks that item, even though it has also moved the marker down.
      if (int hot = hotItem(menu, key); hot > 0) {
        selected = hot;
        key = "\r";
      }
      if (key == "\r") return selected;
    }
    doorWaitKey(door);
    key = doorReadKey(door);
    for (char& c : key) c = upper(c);
    selected = nextSelection(key, selected, count);
  }
}

}  // namespace

void doorBox(Door& door, int left, int top, int right, int bottom, int style, int shadow) {
  // Without graphics no frame is drawn, but doorMenu still prints its title and items.
  if (door.state().graphics == GraphicsLevel::kAscii) return;
  const BoxPieces p = piecesFor(style);
  const int inner = std::max(0, right - left - 1);
  doorLocate(door, top, left);
  // Read before anything is drawn, because drawShadow changes the colours and the menu's items
  // rely on getting theirs back.
  const int attribute = door.state().emulator.attribute();
  doorPrintLine(door, p.topLeft + repeated(p.horizontal, inner) + p.topRight);
  // Each printed line leaves the cursor at the left edge, so the next row first moves right by
  // left - 1 columns. At column 1 the sequence is left out, since terminals take a count of 0 as
  // 1.
  const std::string indent = left > 1 ? "\x1b[" + std::to_string(left - 1) + "C" : "";
  for (int row = top + 1; row < bottom; ++row)
    doorPrintLine(door, indent + p.vertical + repeated(' ', inner) + p.vertical);
  doorLocate(door, bottom, left);
  doorPrintLine(door, p.bottomLeft + repeated(p.horizontal, inner) + p.bottomRight);
  if (shadow != 0) drawShadow(door, left, top, right, bottom);
  restoreColours(door, attribute);
}

int doorMenu(Door& door, std::string_view title, const std::vector<std::string>& items,
             int itemForeground, int hotForeground, int background, int topRow, int boxStyle,
             int shadow) {
  const int attribute = door.state().emulator.attribute();
  // 0 is returned only here; a choice is counted from 1.
  if (items.empty()) return 0;
  // The box is three columns wider than the items on either side (and its
  // shadow two more on the right): longer items are cut, so the box stays on
  // the 80-column screen.
  const std::size_t most = shadow != 0 ? kMostShadowedItemWidth : kMostItemWidth;
  std::vector<std::string> shown;
  for (const std::string& item : items) shown.push_back(item.substr(0, most));
  int width = 0;
  for (const std::string& item : shown) width = std::max(width, static_cast<int>(item.size()));
  // At the widest, 72 columns give left 4 and right 76, a box from column 1 to 80. With a shadow,
  // 69 give left 5 and right 74, a box from 2 to 78 and a shadow that ends at 80.
  const int left = (80 - width) / 2, right = left + width;
  // Four items from row 5 give bottom 9: a blank row 6, items in rows 7 to 10, a blank row 11 and
  // the frame's last row at bottom + 3, which is 12.
  const int bottom = topRow + static_cast<int>(items.size());
  doorColor(door, itemForeground, background);
  doorBox(door, left - 3, topRow, right + 4, bottom + 3, boxStyle, shadow);
  // Printed after the box, so that the title lies over its top edge.
  doorPrintAt(door, topRow, left - 1, title);
  const Menu menu{shown, topRow, left, right};
  drawItems(door, menu, width, itemForeground, hotForeground, background);
  const int chosen = chooseItem(door, menu);
  restoreColours(door, attribute);
  return chosen;
}

}  // namespace tav
