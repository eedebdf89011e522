#pragma once
// Whole seconds between two readings of the seconds-since-midnight timer, as the completion line
// shows them.
#include <cstdint>

namespace cleaning {

// now - start in single precision; a run that passed midnight gets a day added. The difference
// is rounded to 2 decimals (RoundTo), then to whole seconds with ties going to the even one.
int32_t ElapsedSeconds(float start, float now);

}  // namespace cleaning
