#pragma once
// The journal's documents that no header table of the analysis accounts for. A dictionary cut
// short or taken from another base names fewer kinds than the journal holds; purging the
// journal then would strand those documents' headers, lines and movements for good.
#include <cstdint>
#include <string>
#include <vector>

class Connection;

namespace cleaning {

struct UnknownKinds {
    int32_t rows = 0;                // journal rows before the date of kinds not listed
    std::vector<std::string> kinds;  // the first of those kinds, trimmed
    bool more = false;               // there are more kinds than kinds holds
};

// known: every kind of the document list, as the list holds it. Raises DbError.
UnknownKinds FindUnknownKinds(Connection& conn, const std::vector<std::string>& known,
                              const std::string& date);

// "12 записей видов 3S, 4A" for the journal's withheld line.
std::string Describe(const UnknownKinds& unknown);

}  // namespace cleaning
