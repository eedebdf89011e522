/*
 * Adds diagnostic records, putting the common prefix before the message text.
 */
#include "odbc/diagnostics.h"

namespace dbfodbc {

void Diagnostics::Add(const std::string& sqlstate, const std::string& message) {
    records_.push_back({sqlstate, std::string(kMessagePrefix) + message});
}

}  // namespace dbfodbc
