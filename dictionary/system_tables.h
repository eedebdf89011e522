#pragma once
// The four system tables of a base, which the data dictionary does not list: the analysis offers
// them in the second check list, the cleaning has a statement for each, kelvarnost-cli accepts
// their names.
#include <string_view>

struct SystemTable {
    std::string_view name;       // as the check list shows it and the statements name it
    std::string_view title;      // the list's description
    std::string_view dateField;  // what the cleaning compares with the cut-off date
};

inline constexpr SystemTable kSystemTables[] = {
    {"1sentry", "Проводки", "DATE"},
    {"1soper", "Операции", "DATE"},
    {"1sconst", "Периодические реквизиты", "DATE"},
    {"1scrdoc", "Ссылки на документы в графах", "childdate"},
};

// The system table of this exact (case-sensitive) name, or null.
constexpr const SystemTable* FindSystemTable(std::string_view name) {
    for (const SystemTable& t : kSystemTables)
        if (t.name == name) return &t;
    return nullptr;
}
