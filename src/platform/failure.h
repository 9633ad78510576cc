#pragma once
// Failures carry the error numbers of the utility's error table (the BASIC
// run-time error numbers the original programs reported). The league
// utility's error reporter logs them; the game's failure handler shows them.

#include <stdexcept>
#include <string>

namespace tav {

/// Error numbers used by the platform and the record codec.
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kTypeMismatch = 13,
  kBadFileName = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

/// The text of an error number; "Unprintable error" for numbers not listed.
std::string errorText(int errorNumber);

/// Maps a C library errno onto the table: ENOENT 53, ENOTDIR 76, EACCES and
/// EPERM 70, ENOSPC 61, EEXIST 58, anything else 57.
int errorNumberForErrno(int err);

/// A failure with its error number. what() is the table text; detail() says
/// which file or value was involved, for a sysop reading a log.
class Failure : public std::runtime_error {
 public:
  Failure(int errorNumber, std::string detail = {});
  int errorNumber() const { return errorNumber_; }
  const std::string& detail() const { return detail_; }

 private:
  int errorNumber_;
  std::string detail_;
};

/// Throws the Failure for errno `err` while working on `path`.
[[noreturn]] void throwFileFailure(int err, const std::string& path);

}  // namespace tav
