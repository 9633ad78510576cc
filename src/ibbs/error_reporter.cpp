/*
 * Turns an exception that escapes a command's body into a console message, a log record and exit
 * status 1. runReported catches it and hands it to reportError, whose helpers each rethrow it to
 * pick out one aspect: number, place or detail. The record also takes the location code and
 * downlink code from the RunContext, so these must be current when the failure is thrown.
 */
#include "ibbs/error_reporter.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "ibbs/console.h"
#include "ibbs/run_context.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace tav {

namespace {

constexpr int kOutOfMemory = 7;
constexpr int kInternalError = 51;

std::string dateTimeText(const LocalTime& t) {
  char text[32];
  // A usual result such as 03-09-1998 14:05:07 takes 19 characters; snprintf would cut a longer
  // one to fit.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d %02d:%02d:%02d", t.month, t.day, t.year, t.hour,
                t.minute, t.second);
  return text;
}

// The detail names the file or value involved; the log record has no room for
// it, so the sysop sees it on the console.
std::string detailOf(const std::exception_ptr& caught) {
  try {
    std::rethrow_exception(caught);
  } catch (const Failure& failure) {
    return failure.detail();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return {};
  }
}

// The data file and record a failure came from; the log names it.
std::string placeOf(const std::exception_ptr& caught) {
  try {
    std::rethrow_exception(caught);
  } catch (const Failure& failure) {
    return failure.place();
  } catch (...) {
    // Only a Failure carries a place; the empty string makes errorRecord fall back to
    // run.accessedFile.
    return {};
  }
}

}  // namespace

int errorNumberOf(const std::exception_ptr& caught) {
  try {
    std::rethrow_exception(caught);
  } catch (const Failure& failure) {
    return failure.errorNumber();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (const std::system_error& e) {
    // std::filesystem and the streams report the C library's errno.
    return e.code().category() == std::generic_category() ||
                   e.code().category() == std::system_category()
               ? errorNumberForErrno(e.code().value())
               : kDeviceIoError;
  } catch (const std::out_of_range&) {
    return kOverflow;
  } catch (...) {
    return kInternalError;
  }
}

std::string errorRecord(const RunContext& run, int errorNumber, const LocalTime& when,
                        std::string_view place) {
  // The parentheses matter: with braces this would be a string of two characters, not 74 dashes.
  std::string record(74, '-');
  record += "\r\n" + dateTimeText(when) + " " + errorText(errorNumber) +
            " LOC:  " + std::to_string(locationNumber(run.locationCode)) + "\r\n";
  record += "          Node ID: " + run.downlinkCode +
            " File Accessed: " + (place.empty() ? run.accessedFile : std::string(place)) + "\r\n";
  return record;
}

void reportError(RunContext& run, const std::exception_ptr& caught) {
  Console& console = run.console;
  console.setColour(kYellow, kRed);
  console.print("****************  ERROR ********************");
  console.setColour(kGrey, kBlack);
  console.printLine();
  const int number = errorNumberOf(caught);
  const std::string place = placeOf(caught);
  const std::string detail = detailOf(caught);
  std::string line = errorText(number);
  if (!place.empty()) line += ": " + place;
  if (!detail.empty()) line += ": " + detail;
  // The error text is shown only when a place or detail accompanies it; otherwise it appears in
  // the record alone.
  if (!place.empty() || !detail.empty()) console.printLine(line);
  const std::string record = errorRecord(run, number, run.clock.now(), place);
  // This runs inside runReported's handler, so an exception escaping from here would deprive its
  // caller of the exit status.
  try {
    appendFile(run.logFile, record);
  } catch (const std::exception&) {
    std::fputs(("cannot write " + run.logFile + "\n" + record).c_str(), stderr);
  }
  console.pauseTicks(18);
}

int runReported(RunContext& run, const std::function<void()>& body) {
  try {
    body();
  } catch (...) {
    // std::current_exception yields the exception only while it is being handled, so this call
    // must stay inside the catch block.
    reportError(run, std::current_exception());
    return 1;
  }
  return 0;
}

}  // namespace tav
