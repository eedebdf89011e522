#pragma once
// The single-instance guard: one mutex for the whole process, held until it ends.
inline constexpr const char* kInstanceMutexName = "Kelvarnost QORDA 2005";

// True when this process now holds the program's mutex.
bool CheckSingleInstance();
