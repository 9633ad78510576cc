#pragma once
// Room for a large text, such as a league's whole ranking. Memory the
// process has not touched yet costs a page fault per 4 KiB page when first
// written, which for tens of megabytes takes longer than the work done in
// them; such room is asked of the kernel in huge pages where it allows
// them (transparent huge pages on request).

#include <cstddef>
#include <string>

namespace tav {

/// Makes room for `capacity` bytes in `text` (as reserve does), in huge
/// pages where the room is large enough for them.
void reserveLarge(std::string& text, std::size_t capacity);

}  // namespace tav
