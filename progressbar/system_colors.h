#pragma once
// Colour values as the bar's properties hold them: with the high bit set, a system colour by its
// index in the low bits; otherwise red, green and blue in the low three bytes (0x00BBGGRR).
// System colours come from the display.
#include <cstdint>
#include <optional>

class BarDisplay;

constexpr uint32_t RGB(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

constexpr uint32_t kSysColorFlag = 0x80000000u;
constexpr int kColorDesktop = 1;
constexpr int kColorBtnFace = 15;
constexpr int kColorBtnShadow = 16;
constexpr int kColorBtnHighlight = 20;
// The system colour indices a display may know: 0 ... 30.
constexpr int kSystemColorCount = 31;

// The RGB value a fill with this colour value paints: a system colour by the low five bits, or
// the RGB value itself; none when the system colour has no brush (index 31, the value -1).
std::optional<uint32_t> BrushColor(const BarDisplay& display, uint32_t colour);

// The RGB value of a colour value, or -1 when it cannot be translated.
int64_t ResolveColor(const BarDisplay& display, uint32_t colour);
