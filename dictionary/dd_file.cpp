/*
 * Tries the exact spelling first and scans the directory only when that fails; a directory that
 * cannot be listed yields the exact path too.
 */
#include "dictionary/dd_file.h"

#include <filesystem>
#include <system_error>

#include "util/servise.h"
#include "util/utf8_path.h"

namespace fs = std::filesystem;

std::string DictionaryPath(const std::string& baseDir) {
    std::string exact = baseDir + kDictionaryName;
    std::error_code ec;
    if (fs::is_regular_file(PathFromUtf8(exact), ec)) return exact;

    const std::string wanted = UpperAscii(kDictionaryName);
    std::string found;
    for (fs::directory_iterator it(PathFromUtf8(baseDir), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = Utf8OfPath(it->path().filename());
        std::error_code entryError;
        if (UpperAscii(name) != wanted || !it->is_regular_file(entryError)) continue;
        // Directory order is unspecified, so the smallest name is kept: 1CV7.DD wins over 1cv7.dd.
        if (found.empty() || name < found) found = name;
    }
    return found.empty() ? exact : baseDir + found;
}
