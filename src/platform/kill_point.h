#pragma once
// A counted kill point in the file layer, for tests that prove an update
// survives a crash at every step: armed with n, the process kills itself
// (SIGKILL, as a power cut or an OOM kill would end it) just before its n-th
// file-system call from then on. Unarmed it costs one comparison a call.

namespace tav {

/// Arms the kill point: the n-th file-system call from now is never made.
/// 0 disarms it.
void armKillPoint(long n);

/// Called by the file layer just before each file-system call.
void beforeFileSystemCall();

}  // namespace tav
