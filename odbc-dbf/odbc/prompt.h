#pragma once
// Asking the user for a connection's missing details in a window over the application's.
#include <string>

namespace dbfodbc {

enum class PromptResult { NoDialog, Cancelled, Given };

// Shows the data source dialog over `window` with `dsn` and `folder` as they are, and leaves the
// user's answer in them. NoDialog where the driver has no dialog (Linux): the caller goes on
// without asking.
PromptResult PromptForFolder(void* window, std::string& dsn, std::string& folder);

}  // namespace dbfodbc
