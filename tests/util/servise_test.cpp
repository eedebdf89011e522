/*
 * Runs each helper over a table of inputs and expected results, one table per test. The loops use
 * EXPECT rather than ASSERT, so one bad row doesn't hide the rows after it, and each failure
 * prints its input to identify the row. The cases share no state and can be reordered or extended
 * freely.
 */
#include "util/servise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

// Empty text has no fields; otherwise the count is the delimiters plus one, so a lone "|" gives
// two empty fields.
TEST(Servise, CountFields) {
    const struct {
        std::string text, delimiter;
        int16_t count;
    } cases[] = {
        {"", "|", 0},   {"abc", "|", 1},   {"|", "|", 2},    {"a|b|c", "|", 3},
        {"||", "|", 3}, {"a\tb", "\t", 2}, {"a|b", "\t", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(CountFields(c.text, c.delimiter), c.count) << c.text;
}

// Fields count from 1, and a number outside the text gives an empty string, the same answer as an
// empty field. With keepSpaces the padding survives: field 2 of the tabbed row is "  3S ".
TEST(Servise, GetField) {
    const struct {
        std::string text;
        int16_t field;
        std::string delimiter;
        bool keepSpaces;
        std::string result;
    } cases[] = {
        {"DH123    |Накладная    |DH123", 1, "|", false, "DH123"},
        {"DH123    |Накладная    |DH123", 2, "|", false, "Накладная"},
        {"DH123    |Накладная    |DH123", 3, "|", false, "DH123"},
        {"a|b", 0, "|", false, ""},
        {"a|b", 3, "|", false, ""},
        {"a||c", 2, "|", false, ""},
        {"|b", 1, "|", false, ""},
        {"a|b c d", 2, "|", false, "b c d"},
        {"a| \tb\t |c", 2, "|", false, "\tb\t"},  // tabs are no spaces
        {"DH1   \t  3S \tx", 2, "\t", true, "  3S "},
        {"DH1   \t  3S \tx", 1, "\t", false, "DH1"},
        {"", 1, "|", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetField(c.text, c.field, c.delimiter, c.keepSpaces), c.result)
            << c.text << " #" << c.field;
}

// Halves go away from zero as the number is written in decimal. The double nearest 2.675 lies
// slightly below it, so rounding its binary value would give 2.67, not 2.68.
TEST(Servise, RoundToWorksOnTheDecimalText) {
    const struct {
        double number;
        int32_t decimals;
        double result;
    } cases[] = {
        {2.675, 2, 2.68},
        {-2.675, 2, -2.68},
        {0, 2, 0},
        {1.005, 2, 1.01},
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {2.4999, 0, 2},
        {0.125, 2, 0.13},
        {123456.789, 9, 123456.789},
        {1e20, 3, 1e20},
        {0.0004, 3, 0},
        {0.0005, 3, 0.001},
        {1.23456789012345e-10, 9, 0},
        {12.3449999999999, 3, 12.345},
        {59.995, 2, 60},
        {static_cast<double>(12.5f), 0, 13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundTo(c.number, c.decimals), c.result) << c.number << " to " << c.decimals;
    // Negative zero compares equal to 0, so only the sign bit shows that "-0" is not returned.
    EXPECT_FALSE(std::signbit(RoundTo(-0.001, 2)));
    EXPECT_THROW(RoundTo(1, 10), std::out_of_range);
    EXPECT_THROW(RoundTo(1, -1), std::out_of_range);
}

// An empty result means refusal, while empty input counts as zero. "1I" is 1*36+18 = 54. Length
// matters as well as value: "000001" is refused although it equals 1.
TEST(Servise, ConvertBase) {
    const struct {
        std::string digits;
        uint8_t from, to;
        std::string result;
    } cases[] = {
        {"1I", 36, 10, "54"},
        {"1i", 36, 10, "54"},
        {"ZZZZZ", 36, 10, "60466175"},
        {"", 36, 10, "0"},
        {"00", 36, 10, "0"},
        {"1 I", 36, 10, ""},
        {"-1", 36, 10, ""},
        {"1Ж", 36, 10, ""},
        {"000001", 36, 10, ""},
        {"54", 10, 36, "1I"},
        {"35", 10, 36, "Z"},
        {"1A", 10, 36, ""},
        {"2147483647", 10, 16, ""},
        {"999999999", 10, 16, "3B9AC9FF"},
        {"7FFFFFF", 16, 10, "134217727"},
        {"10", 2, 10, "2"},
        {"5", 10, 2, "101"},
        {"5", 10, 1, ""},
        {"5", 10, 37, ""},
    };
    // Cast to int because a uint8_t would print as a character.
    for (const auto& c : cases)
        EXPECT_EQ(ConvertBase(c.digits, c.from, c.to), c.result)
            << c.digits << " " << int(c.from) << "->" << int(c.to);
}

// Hours don't roll over into days: 90061 seconds give 25 hours. Once a larger unit appears, the
// smaller ones stay even at zero.
TEST(Servise, FormatDuration) {
    const struct {
        int32_t seconds;
        std::string text;
    } cases[] = {
        {0, "0 сек"},
        {59, "59 сек"},
        {60, "1 мин 0 сек"},
        {3599, "59 мин 59 сек"},
        {3600, "1 час 0 мин 0 сек"},
        {3601, "1 час 0 мин 1 сек"},
        {3661, "1 час 1 мин 1 сек"},
        {7200, "2 час 0 мин 0 сек"},
        {25 * 3600 + 61, "25 час 1 мин 1 сек"},
        {-5, "-5 сек"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

TEST(Servise, TrimSpacesTakesOnlySpaces) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"  ЗАО Ромашка  ", "ЗАО Ромашка"}, {"     ", ""},      {"", ""},
        {"\tDSN \t", "\tDSN \t"},           {" a  b ", "a  b"},
    };
    // The brackets make spaces at the edges visible in a failure message.
    for (const auto& c : cases) EXPECT_EQ(TrimSpaces(c.in), c.out) << "[" << c.in << "]";
}
