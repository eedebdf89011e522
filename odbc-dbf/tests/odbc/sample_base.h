#pragma once
// A small base shaped like a 1C:Enterprise 7.7 one, for the driver's tests: a journal of three
// documents of kind "  3S" (DH123 headers, DT123 lines), dated both sides of 2005-01-01.
#include <string>

// Document ids as the journal stores them: base 36 right-aligned in six, then three spaces.
inline constexpr char kDoc1[] = "     1   ";  // 2004-05-01
inline constexpr char kDoc2[] = "     2   ";  // 2004-12-31
inline constexpr char kDoc3[] = "     3   ";  // 2005-03-01
// "Приход" in Windows-1251, the first header's SP101 before its padding.
inline constexpr char kIncomeCp1251[] = "\xcf\xf0\xe8\xf5\xee\xe4";

// Writes 1SJOURN.DBF, DH123.DBF and DT123.DBF into dir. 1SJOURN also holds a fourth, already
// deleted record, which no query may return.
void WriteSampleBase(const std::string& dir);
