#pragma once
// One table of the data dictionary and its fields, as the reader finds them; the analysis fills
// DocKind in.
#include <cstdint>
#include <string>
#include <vector>

struct DDField {
    std::string Name;
    std::string Title;
};

struct DDTable {
    std::string Name;
    std::string Title;
    std::string DocKind;  // filled by the analysis
    int32_t Aux = 0;
    std::vector<DDField> Fields;
};
