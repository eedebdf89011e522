/*
 * Checks the conversion between UTF-8 and Windows-1251 and the upper-casing of UTF-8 text. They
 * treat bad input differently: conversion puts a question mark in its place, while UpperCase
 * leaves the bytes alone.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include "platform/text_case.h"

TEST(CodePage, CyrillicTextBecomesWindows1251AndBack) {
    const std::string utf8 = "[СООБЩЕНИЯ И ОТЧЕТ] ёЁ №";
    const std::string ansi =
        "[\xD1\xCE\xCE\xC1\xD9\xC5\xCD\xC8\xDF \xC8 \xCE\xD2\xD7\xC5\xD2] \xB8\xA8 \xB9";
    EXPECT_EQ(Utf8ToAnsi(utf8), ansi);
    EXPECT_EQ(AnsiToUtf8(ansi), utf8);
}

TEST(CodePage, WhatHasNoPlaceBecomesQuestionMark) {
    EXPECT_EQ(Utf8ToAnsi("a中b"), "a?b");
    // FF gives one mark; C3 lacks its continuation byte and gives another, while the z after it
    // survives.
    EXPECT_EQ(Utf8ToAnsi("a\xFF\xC3z"), "a??z");  // invalid and cut sequences
    EXPECT_EQ(Utf8ToAnsi("end\xD0"), "end?");
    EXPECT_EQ(AnsiToUtf8("x\x98y"), "x?y");  // the one byte Windows-1251 leaves undefined
}

TEST(CodePage, NulBytesPassThrough) {
    // The explicit length keeps the text from ending at the NUL.
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(Utf8ToAnsi(withNul), withNul);
    EXPECT_EQ(AnsiToUtf8(withNul), withNul);
}

TEST(TextCase, UpperCasesLatinAndCyrillic) {
    EXPECT_EQ(UpperCase("Параметры dsn ёжик"), "ПАРАМЕТРЫ DSN ЁЖИК");
    EXPECT_EQ(UpperCase("Сообщения и отчет"), "СООБЩЕНИЯ И ОТЧЕТ");
    EXPECT_EQ(UpperCase("ÄÖü"), "ÄÖÜ");
}

TEST(TextCase, InvalidBytesAndNulStayAsTheyAre) {
    // The literal is split because b is a hex digit and would otherwise join the \xFF escape.
    EXPECT_EQ(UpperCase("a\xFF"
                        "b"),
              "A\xFF"
              "B");
    EXPECT_EQ(UpperCase(std::string("a\0b", 3)), std::string("A\0B", 3));
    EXPECT_EQ(UpperCase("\xD0"), "\xD0");
}
