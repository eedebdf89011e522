#pragma once
// The cut-off date comes from a hand-edited settings file and goes into every statement's date
// escape, so the run sends nothing unless it is a real calendar date written YYYY-MM-DD.
#include <string_view>

namespace cleaning {

// Four-digit year from 0001, month 01-12, a day that exists in that month (29 February only in
// Gregorian leap years); nothing before or after.
bool IsCalendarDate(std::string_view text);

}  // namespace cleaning
