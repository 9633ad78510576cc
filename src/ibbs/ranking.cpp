#include "ibbs/ranking.h"

#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "ibbs/exchange_records.h"
#include "platform/failure.h"
#include "platform/large_buffer.h"

namespace tav {

namespace {

// One bucket per score above 0, the highest first.
constexpr std::size_t kBuckets = 32767;
std::size_t bucketOf(std::int16_t score) { return static_cast<std::size_t>(32767 - score); }

// Each line of `text` as recordLines gives it (the line end taken off, blank
// lines skipped).
template <class Use>
void forEachLine(std::string_view text, Use&& use) {
  std::size_t start = 0;
  while (start < text.size()) {
    const void* found = std::memchr(text.data() + start, '\n', text.size() - start);
    const std::size_t end =
        found == nullptr ? text.size()
                         : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") != std::string_view::npos) use(line);
    start = end + 1;
  }
}

// `parts` pieces of `text`, each but the last ending just after a line end.
std::vector<std::string_view> cutAtLineEnds(std::string_view text, std::size_t parts) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t p = 1; p <= parts; ++p) {
    std::size_t end = text.size();
    if (p < parts) {
      end = std::max(start, text.size() / parts * p);
      const auto lineEnd = text.find('\n', end);
      end = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end;
  }
  return pieces;
}

// Runs work(p) for every piece, the first here and the others on threads of
// their own; a failure is thrown after all have ended, the lowest piece's.
// Threads are only a speed-up: where none can be made (an address-space or
// task limit) the pieces left run here, one after the other, in the same
// order of results.
void forEachPiece(std::size_t pieces, const std::function<void(std::size_t)>& work) {
  std::vector<std::exception_ptr> failures(pieces);
  const auto guarded = [&](std::size_t p) {
    try {
      work(p);
    } catch (...) {
      failures[p] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> threads;
    threads.reserve(pieces);
    std::size_t p = 1;
    try {
      for (; p < pieces; ++p) threads.emplace_back(guarded, p);
    } catch (const std::system_error&) {
      // No thread to be had: this one does the rest.
    }
    guarded(0);
    for (; p < pieces; ++p) guarded(p);
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// What one piece holds: the score of each line, and then where each bucket's
// next line of this piece goes (first the bytes of the bucket's lines).
struct Piece {
  std::string_view text;
  std::vector<std::int16_t> scores;
  std::vector<std::size_t> place;
};

}  // namespace

std::string rankedRecordText(std::string_view records, std::size_t parts,
                             const RecordSource& source) {
  std::vector<Piece> pieces;
  for (const std::string_view text : cutAtLineEnds(records, std::max<std::size_t>(parts, 1)))
    pieces.push_back({text, {}, {}});
  // Counting, each piece on its own: the scores, and the bytes each score's
  // lines take with their CR LF.
  forEachPiece(pieces.size(), [&](std::size_t p) {
    Piece& piece = pieces[p];
    piece.place.assign(kBuckets, 0);
    piece.scores.reserve(piece.text.size() / 40);
    forEachLine(piece.text, [&](std::string_view line) {
      std::int16_t score = 0;
      try {
        score = scoreOfRecordLine(line);
      } catch (const Failure& failure) {
        throw failureOnLine(failure, source.name, source.bytes, line);
      }
      piece.scores.push_back(score);
      if (score > 0) piece.place[bucketOf(score)] += line.size() + 2;
    });
  });
  // Every piece's place in each bucket, the bucket's lines in piece order:
  // the order of the file, since the pieces follow it.
  std::size_t total = 0;
  for (std::size_t b = 0; b < kBuckets; ++b) {
    for (Piece& piece : pieces) {
      const std::size_t bytes = piece.place[b];
      piece.place[b] = total;
      total += bytes;
    }
  }
  std::string ranked;
  reserveLarge(ranked, total);
  ranked.resize(total);
  // Each line copied once, to the next place of its score.
  forEachPiece(pieces.size(), [&](std::size_t p) {
    Piece& piece = pieces[p];
    std::size_t i = 0;
    forEachLine(piece.text, [&](std::string_view line) {
      const std::int16_t score = piece.scores[i++];
      if (score <= 0) return;
      std::size_t& at = piece.place[bucketOf(score)];
      char* out = ranked.data() + at;
      std::memcpy(out, line.data(), line.size());
      out[line.size()] = '\r';
      out[line.size() + 1] = '\n';
      at += line.size() + 2;
    });
  });
  return ranked;
}

std::size_t usableCpus() {
  // The CPUs this process may run on (taskset, a container's cpuset), not
  // all the machine has: more threads than those only take turns.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&allowed)));
  return std::max(1u, std::thread::hardware_concurrency());  // more CPUs than the set holds
}

std::size_t rankingParts(std::size_t bytes) {
  // A thread pays for itself from a few megabytes of records on.
  constexpr std::size_t kBytesPerPart = 4 << 20;
  constexpr std::size_t kMostParts = 8;
  return std::clamp<std::size_t>(bytes / kBytesPerPart, 1, std::min(kMostParts, usableCpus()));
}

}  // namespace tav
