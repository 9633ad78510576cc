#pragma once
// The top ten as a web page, tavrel.htm, written beside the bulletins when
// the sysop asks for it (tavrel.cfg item 8): the same ten slots, last
// month's winner and the best month ever, with a bar chart of the pay.

#include <string>
#include <string_view>

#include "game/top_ten.h"

namespace tav {

struct LocalTime;

inline constexpr std::string_view kTopTenPageName = "tavrel.htm";

/// The page's bytes (UTF-8 HTML) for `topTen` of the month `monthCode` on the
/// board `bbsName`, updated at `when`. Names are CP437 as stored; empty slots
/// are left out.
std::string topTenPage(const TopTen& topTen, std::string_view monthCode, std::string_view bbsName,
                       const LocalTime& when);

/// Where the page goes: tavrel.htm in the directory of the ANSI bulletin
/// `ansiBulletinName` (the current directory when it names none).
std::string topTenPagePath(std::string_view ansiBulletinName);

}  // namespace tav
