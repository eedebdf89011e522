#pragma once
// What the cleaning run shows of one statement: the table, ten spaces, TAB, " (count)", TAB and
// the failure's description (empty when the statement succeeded). ShowStatus puts the mark and a
// TAB in front of it.
#include <cstdint>
#include <string>

namespace cleaning {

std::string StatusLine(const std::string& table, int32_t count, const std::string& error);

}  // namespace cleaning
