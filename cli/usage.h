#pragma once
#include <string>

// The man-page-like help of kelvarnost-cli.
const std::string& UsageText();
