// Placeholder until the analysis run lands.
#include "analysis/session.h"

void Session::StartWork() {}
