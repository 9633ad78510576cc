#pragma once
// The ranking of the whole league: score record lines ordered by score,
// highest first, equal scores in file order, by counting (scores are 16-bit)
// and moving each line once.

#include <cstddef>
#include <string>
#include <string_view>

#include "ibbs/exchange_records.h"

namespace tav {

/// The record lines of `records` (lines as recordLines splits them: CR LF or
/// LF ended, blank ones skipped) whose score is above 0, each followed by CR
/// LF, highest score first and equal scores in file order. The text is cut
/// into `parts` pieces at line ends, each counted and placed by a thread of
/// its own (or by this one where no thread can be made); the order is the
/// same for any number. Failures as
/// scoreOfRecordLine, the first line's in file order, placed at its line of
/// `source`.
std::string rankedRecordText(std::string_view records, std::size_t parts,
                             const RecordSource& source = {});

/// How many parts rankedRecordText best uses for `bytes` of records: one for
/// a small league, a few threads for a large one, never more than the CPUs
/// the process may use.
std::size_t rankingParts(std::size_t bytes);

/// The CPUs the process may run on (its affinity mask), at least 1.
std::size_t usableCpus();

}  // namespace tav
