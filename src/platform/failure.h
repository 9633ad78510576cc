#pragma once
// Failures carry the error numbers of the utility's error table: the PC
// run-time error numbers (53 file not found, 70 permission denied, ...) that
// the error log shows and sysops look up. The league utility's error
// reporter logs them; the game's failure handler shows them.

#include <stdexcept>
#include <string>
#include <string_view>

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
/// which file or value was involved, for a sysop reading a log; place() names
/// the data file and the record in it that could not be read.
class Failure : public std::runtime_error {
 public:
  Failure(int errorNumber, std::string detail = {});
  int errorNumber() const { return errorNumber_; }
  const std::string& detail() const { return detail_; }
  /// "FILE, record N" (N counted from 1), or "FILE" for the file as a whole;
  /// empty when the failure did not come from reading a data file.
  const std::string& place() const { return place_; }
  /// This failure as met in `file` at `record` (0: the file as a whole). One
  /// that names its place already keeps it, so an outer reader does not hide
  /// the inner one's more exact place; an empty `file` changes nothing.
  Failure in(std::string_view file, std::size_t record = 0) const;

 private:
  int errorNumber_;
  std::string detail_;
  std::string place_;
};

/// The failure for a sysop: the table text, then ": " and the place and
/// ": " and the detail where there are any ("Input past end of file:
/// tavrel.sco, record 3").
std::string failureText(const Failure& failure);

/// Throws the Failure for errno `err` while working on `path`.
[[noreturn]] void throwFileFailure(int err, const std::string& path);

}  // namespace tav
