#pragma once
// Linux only: the system clock's texts for a given time in a named locale ("" is the user's).
#include <ctime>
#include <string>

std::string LongDateIn(const std::string& localeName, const std::tm& tm);
std::string TimeTextIn(const std::string& localeName, const std::tm& tm);
