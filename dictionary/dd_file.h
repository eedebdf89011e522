#pragma once
// Where the base's data dictionary is. A base copied from Windows often names it 1CV7.DD or
// 1cv7.dd; on a file system that tells cases apart it is found in any letter case, as the driver
// finds the tables.
#include <string>

inline constexpr char kDictionaryName[] = "1Cv7.DD";

// baseDir ends with the path separator. The file of that name in any case (the exact spelling
// first, then the first in name order); baseDir + kDictionaryName when there is none.
std::string DictionaryPath(const std::string& baseDir);
