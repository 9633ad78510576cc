#pragma once
// The score file the game's record tests start from.

#include <string>

namespace tav {

// A score file as the game writes it: the two special records, then players.
inline const std::string kScoreFile =
    "\"Last Month\",0,700,0,\"Ann Lee\"\r\n"       // last month's winner and pay
    "\"All Time\",0,900,0,\"Bob Ray\"\r\n"         // best month ever
    "\"John Smith\",1250,1,20,\"12-10-2026\"\r\n"  // name, month pay, today, month, date
    "\"Eve Park\",400,3,9,\"12-09-2026\"\r\n";

}  // namespace tav
