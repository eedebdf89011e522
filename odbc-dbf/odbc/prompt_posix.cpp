/*
 * Answers every request with NoDialog and leaves both strings untouched.
 */
#include "odbc/prompt.h"

namespace dbfodbc {

PromptResult PromptForFolder(void*, std::string&, std::string&) {
    return PromptResult::NoDialog;
}

}  // namespace dbfodbc
