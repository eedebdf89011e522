#pragma once
// The preview of a purge: each DELETE's twin, SELECT COUNT(*) with the same FROM and WHERE, run
// instead of it; the count is what the DELETE would mark. Raises DbError as Execute does.
#include <cstdint>
#include <string>

class Connection;

namespace cleaning {

// The heading of a preview's journal and its last line.
inline constexpr char kPreviewHeading[] =
    "Предварительный просмотр: база не изменяется, в скобках - сколько записей будет удалено";
inline constexpr char kPreviewDone[] = "Просмотр закончен!";

int32_t CountRows(Connection& conn, const std::string& countSql);

}  // namespace cleaning
