#pragma once
// Colour values as the bar's properties hold them: with the high bit set, a system colour by its
// index in the low bits; otherwise red, green and blue in the low three bytes (0x00BBGGRR).
// System colours come from the palette of the application's style.
#include <QColor>
#include <cstdint>
#include <optional>

constexpr uint32_t RGB(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

constexpr uint32_t kSysColorFlag = 0x80000000u;
constexpr int kColorDesktop = 1;
constexpr int kColorBtnFace = 15;
constexpr int kColorBtnShadow = 16;
constexpr int kColorBtnHighlight = 20;

// The colour of a system colour index; none for an index the platform has no colour for.
std::optional<QColor> SystemColor(int index);

// The colour a fill with this value paints: a system colour by the low five bits, or the RGB
// value itself; none when the system colour has no brush (index 31, the value -1).
std::optional<QColor> BrushColor(uint32_t colour);

// The RGB value (0x00BBGGRR) of a colour value, or -1 when it cannot be translated.
int64_t ResolveColor(uint32_t colour);

QColor FromRgbValue(uint32_t rgb);
