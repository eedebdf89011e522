// Placeholder until the cleaning run lands.
#include "analysis/session.h"

void Session::DbfClear() {}
