#include "platform/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace tav {

void reserveLarge(std::string& text, std::size_t capacity) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  text.reserve(capacity);
  // Only the whole huge pages inside the room; a request the kernel refuses
  // leaves ordinary pages, which work the same.
  char* const data = text.data();
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + text.capacity()) & ~(kHugePage - 1);
  if (end > first) ::madvise(data + (first - start), end - first, MADV_HUGEPAGE);
}

}  // namespace tav
