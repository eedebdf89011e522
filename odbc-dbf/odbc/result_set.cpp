#include "odbc/result_set.h"

namespace dbfodbc {

SQLLEN ResultColumn::DisplaySize() const {
    switch (sqlType) {
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_SMALLINT:
            return static_cast<SQLLEN>(columnSize) + 1;  // the sign
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            return static_cast<SQLLEN>(columnSize) + 2;  // sign and point
        case SQL_DOUBLE:
            return 24;
        case SQL_TYPE_DATE:
            return 10;
        case SQL_BIT:
            return 1;
        default:
            return static_cast<SQLLEN>(columnSize);
    }
}

SQLLEN ResultColumn::OctetLength() const {
    switch (sqlType) {
        case SQL_INTEGER:
            return 4;
        case SQL_BIGINT:
        case SQL_DOUBLE:
            return 8;
        case SQL_SMALLINT:
            return 2;
        case SQL_TYPE_DATE:
            return 6;  // SQL_DATE_STRUCT
        case SQL_BIT:
            return 1;
        case SQL_NUMERIC:
            return static_cast<SQLLEN>(columnSize) + 2;
        default:
            return static_cast<SQLLEN>(columnSize);
    }
}

bool ResultColumn::IsCharacter() const {
    return sqlType == SQL_CHAR || sqlType == SQL_VARCHAR || sqlType == SQL_LONGVARCHAR;
}

ResultColumn DescribeTableColumn(const dbf::ColumnInfo& column, const std::string& table) {
    ResultColumn out;
    out.name = column.name;
    out.tableName = table;
    out.columnSize = static_cast<SQLULEN>(column.width);
    out.nullable = SQL_NULLABLE;
    switch (column.type) {
        case 'C':
            out.sqlType = SQL_CHAR;
            out.typeName = "CHAR";
            out.nullable = SQL_NO_NULLS;
            break;
        case 'N':
            if (column.decimals == 0 && column.width <= 9) {
                out.sqlType = SQL_INTEGER;
                out.typeName = "INTEGER";
            } else if (column.decimals == 0 && column.width <= 18) {
                out.sqlType = SQL_BIGINT;
                out.typeName = "BIGINT";
            } else {
                out.sqlType = SQL_NUMERIC;
                out.typeName = "NUMERIC";
                out.decimals = static_cast<SQLSMALLINT>(column.decimals);
            }
            break;
        case 'F':
            out.sqlType = SQL_DOUBLE;
            out.typeName = "DOUBLE";
            break;
        case 'D':
            out.sqlType = SQL_TYPE_DATE;
            out.typeName = "DATE";
            out.columnSize = 10;  // YYYY-MM-DD
            break;
        case 'L':
            out.sqlType = SQL_BIT;
            out.typeName = "BIT";
            out.columnSize = 1;
            break;
        default:
            out.sqlType = SQL_VARCHAR;
            out.typeName = "VARCHAR";
            break;
    }
    return out;
}

Cursor CursorFromEngine(dbf::ResultSet&& result) {
    Cursor cursor;
    cursor.columns.reserve(result.columns.size());
    for (const dbf::ColumnInfo& c : result.columns)
        cursor.columns.push_back(DescribeTableColumn(c));
    cursor.rows = std::move(result.rows);
    return cursor;
}

}  // namespace dbfodbc
