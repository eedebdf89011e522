#pragma once
// Reads a dBASE table file directly, without the engine, so that end-to-end tests can check what
// a statement did to the file itself.
#include <cstddef>
#include <string>
#include <vector>

// One flag per record in file order: true when the record is marked deleted ('*').
// Raises std::runtime_error naming the file when it cannot be read or is not a dBASE table.
std::vector<bool> ReadDeletedMarks(const std::string& dbfPath);

// The 0-based numbers of the records marked deleted, in file order.
std::vector<size_t> DeletedRecordNumbers(const std::string& dbfPath);
