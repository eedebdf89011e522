#pragma once
// The cleaning run ("2. Чистка") over what the analysis left in the session and the ticks of its
// lists. While a run of the session is active (a command given from a yield of it) it does
// nothing and returns a result with refusedNested.
#include "cleaning/run_result.h"

class Session;

cleaning::RunResult DbfClear(Session& s);
