// Module ELAPSED: the time between a start and a stop time of the usage log.
#pragma once

#include <string>

namespace ruvak {

// "HH:MM:SS" from start to stop (both "HH:MM:SS"); a stop earlier in the
// day than the start counts as the next day. Blank texts count as 0.
std::string ElapsedTime(const std::string& start, const std::string& stop);

}  // namespace ruvak
