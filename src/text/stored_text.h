#pragma once
// What may be stored in a quoted text field of the data files.

#include <string>
#include <string_view>

namespace tav {

/// The text as a quoted field can hold it: a field has no escape, so a double
/// quote (which would end it early) becomes an apostrophe and CR and LF
/// (which would split the record) are dropped.
std::string storableText(std::string_view text);

}  // namespace tav
