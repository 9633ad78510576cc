#pragma once
// The records and file names of the files the boards of a league exchange:
// score files going up the tree, candidates for the hall of fame, the league
// score list and the hall of fame coming down. Every such file is read as one
// quoted record per line; a file that came from another board may hold any
// bytes, so the readers refuse what no board of ours writes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace tav {

/// A player's score as the league carries it; also a hall-of-fame candidate.
struct ScoreRecord {
  std::string name;
  std::int16_t score = 0;
  std::string bbsName;
  std::string location;
  bool operator==(const ScoreRecord&) const = default;
};

/// One month's league winner in the hall of fame.
struct HallOfFameEntry {
  std::string monthLabel;  // m/yyyy
  std::string name;
  std::int16_t score = 0;
  std::string bbsName;
  std::string location;
  bool operator==(const HallOfFameEntry&) const = default;
};

/// An outbound score file or a stored downlink copy: the sender's turns per
/// day, then its score records.
struct ScoreFile {
  std::string turnsPerDay;
  std::vector<ScoreRecord> records;
};

/// The error number of a file that holds a NUL byte: no text file of the
/// league does, so it is binary and is refused as a whole.
inline constexpr int kBinaryFileError = 54;  // "Bad file mode"

/// The non-blank lines of a record file, CR LF or LF ended. A NUL byte
/// anywhere throws Failure 54.
std::vector<std::string_view> recordLines(std::string_view bytes);

/// One score record line: name, score, BBS name, location. Failures as
/// parseScoreRecords, with no place.
ScoreRecord parseScoreRecord(std::string_view line);
/// `failure` as met on `line`, one of the recordLines of `bytes`, which are
/// the content of the file `source`: placed there at the line's number.
Failure failureOnLine(const Failure& failure, std::string_view source, std::string_view bytes,
                      std::string_view line);
/// Where record lines come from, to place a failure met on one: the file's
/// name and its whole content, of which the lines are views.
struct RecordSource {
  std::string_view name;
  std::string_view bytes;
};
/// The score of one line of recordLines() (which has refused a NUL), as
/// parseScoreRecord().score gives it and with its failures; a line of the
/// form the utility writes is read without building its texts.
std::int16_t scoreOfRecordLine(std::string_view line);
/// A score record's fields where they stand in its line.
struct ScoreRecordView {
  std::string_view name;
  std::int16_t score = 0;
  std::string_view bbsName;
  std::string_view location;
};
/// The fields of a line of recordLines() in the very form this utility
/// writes a score record: "name",score,"bbs","location", the score in plain
/// decimal (a minus the only sign, no leading zero), no CR in the line. Such
/// a line reads as these fields and is written back as the same bytes, so it
/// can be used as it stands; any other line gives nothing and must take
/// parseScoreRecord's way.
std::optional<ScoreRecordView> plainScoreRecord(std::string_view line);
/// The score records of a file, one a line. A record with fewer than four
/// fields throws Failure 62, a score outside the 16-bit range Failure 6, a
/// binary file Failure 54; further fields of a line are ignored. A failure is
/// placed in `source`, the file the bytes came from, at its line.
std::vector<ScoreRecord> parseScoreRecords(std::string_view bytes, std::string_view source = {});
/// A score file: its first line's field, then score records. An empty file
/// throws Failure 62; other failures as parseScoreRecords.
ScoreFile parseScoreFile(std::string_view bytes, std::string_view source = {});
/// The hall-of-fame entries of a file (five fields a line); failures as
/// parseScoreRecords.
std::vector<HallOfFameEntry> parseHallOfFame(std::string_view bytes, std::string_view source = {});

/// One score record as its quoted line, ending in CR LF.
std::string scoreRecordText(const ScoreRecord& record);
/// The records whose score is above 0, each as its line.
std::string positiveScoreText(const std::vector<ScoreRecord>& records);
/// What positiveScoreText(the records of `lines`) gives, added to `text`: a
/// line in the written form is copied as it stands, any other is read and
/// written anew. Failures as parseScoreRecord, placed at the line's place in
/// `source`.
void addPositiveScoreLines(std::string& text, std::span<const std::string_view> lines,
                           const RecordSource& source = {});
/// One hall-of-fame entry as its quoted line.
std::string hallOfFameEntryText(const HallOfFameEntry& entry);
/// The first line of a score file: the turns-per-day text as a quoted string.
std::string turnsLineText(std::string_view turnsPerDay);

/// The label of the month before the one of `monthText` ("01".."12") in
/// `yearText`: "12/1997" for January 1998, "9/1998" for October 1998.
std::string previousMonthLabel(std::string_view monthText, std::string_view yearText);

/// TAVREL<seq>.<code>: a board's outbound score file.
std::string outboundScoreName(int sequence, std::string_view code);
/// ibbs\TAVREL.<code>: a hub's stored copy of a downlink's scores.
std::string storedCopyName(std::string_view code);
/// sibbshof.<code>: a board's hall-of-fame candidate file.
std::string candidateName(std::string_view code);
/// TR<seq><code>.DAT: a league score file addressed to board <code>.
std::string leagueScoreFileName(int sequence, std::string_view code);
/// SHOF<code>.DAT: a hall-of-fame file addressed to board <code>.
std::string hallOfFameFileName(std::string_view code);

/// The league score list of the coordinator, and a hub's copy of it.
inline constexpr std::string_view kLeagueScoreList = "ibbs\\RAVAVAZ.dat";
/// The coordinator's hall-of-fame master, and a hub's copy of what it got.
inline constexpr std::string_view kHallOfFameMaster = "ibbs\\sibbshof.DAT";
/// The coordinator's new master while the month is added, before it lands.
inline constexpr std::string_view kHallOfFameWorkFile = "ibbs\\HOFWORK.TMP";

}  // namespace tav
