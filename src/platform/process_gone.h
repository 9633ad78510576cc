#pragma once
// Whether the process that left a work file or a flag behind is still there:
// only a writer that is gone leaves it for good.

namespace tav {

/// True when no process `pid` exists (it was killed or ended). A process of
/// another user still counts as there; so does this one.
bool processIsGone(long pid);

/// The process id a name or a flag holds: the decimal digits of `text`, at
/// most 9 of them; 0 when there are none or more.
long processIdIn(const char* begin, const char* end);

}  // namespace tav
