/*
 * Runs the data source dialog for a connection, converting UTF-8 to wide text and back; the name
 * is optional, and without OK neither string changes.
 */
#include "dbf/path_win.h"
#include "odbc/dsn_dialog_win.h"
#include "odbc/prompt.h"

namespace dbfodbc {

PromptResult PromptForFolder(void* window, std::string& dsn, std::string& folder) {
    DataSourceFields fields{dbf::Utf8ToWide(dsn), dbf::Utf8ToWide(folder), {}, false};
    if (!EditDataSource(static_cast<HWND>(window), fields)) return PromptResult::Cancelled;
    dsn = dbf::WideToUtf8(fields.name);
    folder = dbf::WideToUtf8(fields.folder);
    return PromptResult::Given;
}

}  // namespace dbfodbc
