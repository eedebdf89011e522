/*
 * Puts the error last, so a TAB inside it leaves the count readable.
 */
#include "cleaning/status_line.h"

namespace cleaning {

std::string StatusLine(const std::string& table, int32_t count, const std::string& error) {
    return table + std::string(10, ' ') + "\t (" + std::to_string(count) + ")\t" + error;
}

}  // namespace cleaning
