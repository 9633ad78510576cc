/*
 * Turns errno values and error numbers into exceptions with a fixed text, and those into one line
 * for a log. An errno goes through errorNumberForErrno to a table number, and the Failure
 * constructor looks up that number's text, which becomes what(). The detail is set at
 * construction, while in() adds the place later, once a reader knows the file and record.
 * failureText joins the three parts.
 */
#include "platform/failure.h"

#include <cerrno>
#include <utility>

namespace tav {
namespace {

struct ErrorEntry {
  int number;
  const char* text;
};

// The run-time error texts the utility's log has always shown.
constexpr ErrorEntry kErrorTexts[] = {
    {1, "NEXT without FOR"},
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {8, "Label not defined"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {12, "Illegal in direct mode"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {17, "Cannot continue"},
    {18, "Function not defined"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {26, "FOR without NEXT"},
    {27, "Out of paper"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {33, "Duplicate label"},
    {35, "Subprogram not defined"},
    {37, "Argument-count mismatch"},
    {38, "Array not defined"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};

}  // namespace

std::string errorText(int errorNumber) {
  // The numbers have gaps, 15 for one, so entries are searched by number and not indexed.
  for (const ErrorEntry& entry : kErrorTexts)
    if (entry.number == errorNumber) return entry.text;
  return "Unprintable error";
}

int errorNumberForErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    // A read-only file system counts as permission denied, and a used-up quota below as a full
    // disk; the table has no closer number for either.
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EEXIST:
      return kFileAlreadyExists;
    case ENAMETOOLONG:
      return kBadFileName;
    case EISDIR:
      return kPathFileAccessError;
    default:
      return kDeviceIoError;
  }
}

Failure::Failure(int errorNumber, std::string detail)
    : std::runtime_error(errorText(errorNumber)),
      errorNumber_(errorNumber),
      detail_(std::move(detail)) {}

// Works on a copy, so the caller has to throw or keep the result; the object it is called on stays
// as it was.
Failure Failure::in(std::string_view file, std::size_t record) const {
  Failure placed = *this;
  if (!place_.empty() || file.empty()) return placed;
  placed.place_ = std::string(file);
  if (record > 0) placed.place_ += ", record " + std::to_string(record);
  return placed;
}

std::string failureText(const Failure& failure) {
  // Empty parts leave no stray colon: ENOENT on a.dat with no place reads "File not found: a.dat".
  std::string text = failure.what();
  if (!failure.place().empty()) text += ": " + failure.place();
  if (!failure.detail().empty()) text += ": " + failure.detail();
  return text;
}

void throwFileFailure(int err, const std::string& path) {
  // The error comes in as an argument, so a caller that closes or unlinks first must save errno
  // before doing so.
  throw Failure(errorNumberForErrno(err), path);
}

}  // namespace tav
