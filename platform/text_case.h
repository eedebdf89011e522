#pragma once
// Upper-casing of UTF-8 text with the system's case mapping (Latin, Cyrillic and the rest of
// Unicode that the platform knows). Bytes that are not valid UTF-8 stay as they are.
#include <string>
#include <string_view>

std::string UpperCase(std::string_view utf8);
