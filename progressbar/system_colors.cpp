#include "progressbar/system_colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>

namespace {

struct RoleOf {
    bool exists;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The Windows system colour indices 0 ... 30 and the palette role that plays the same part.
constexpr RoleOf kRoles[] = {
    {true, QPalette::Active, QPalette::Button},             // 0 scroll bar
    {true, QPalette::Active, QPalette::Window},             // 1 desktop
    {true, QPalette::Active, QPalette::Highlight},          // 2 active caption
    {true, QPalette::Inactive, QPalette::Highlight},        // 3 inactive caption
    {true, QPalette::Active, QPalette::Window},             // 4 menu
    {true, QPalette::Active, QPalette::Base},               // 5 window
    {true, QPalette::Active, QPalette::Shadow},             // 6 window frame
    {true, QPalette::Active, QPalette::WindowText},         // 7 menu text
    {true, QPalette::Active, QPalette::Text},               // 8 window text
    {true, QPalette::Active, QPalette::HighlightedText},    // 9 caption text
    {true, QPalette::Active, QPalette::Window},             // 10 active border
    {true, QPalette::Inactive, QPalette::Window},           // 11 inactive border
    {true, QPalette::Active, QPalette::Mid},                // 12 application workspace
    {true, QPalette::Active, QPalette::Highlight},          // 13 highlight
    {true, QPalette::Active, QPalette::HighlightedText},    // 14 highlighted text
    {true, QPalette::Active, QPalette::Button},             // 15 button face
    {true, QPalette::Active, QPalette::Dark},               // 16 button shadow
    {true, QPalette::Disabled, QPalette::Text},             // 17 grey text
    {true, QPalette::Active, QPalette::ButtonText},         // 18 button text
    {true, QPalette::Inactive, QPalette::HighlightedText},  // 19 inactive caption text
    {true, QPalette::Active, QPalette::Light},              // 20 button highlight
    {true, QPalette::Active, QPalette::Shadow},             // 21 3D dark shadow
    {true, QPalette::Active, QPalette::Midlight},           // 22 3D light
    {true, QPalette::Active, QPalette::ToolTipText},        // 23 info text
    {true, QPalette::Active, QPalette::ToolTipBase},        // 24 info background
    {false, QPalette::Active, QPalette::NoRole},            // 25 unused
    {true, QPalette::Active, QPalette::Link},               // 26 hot light
    {true, QPalette::Active, QPalette::Highlight},          // 27 gradient active caption
    {true, QPalette::Inactive, QPalette::Highlight},        // 28 gradient inactive caption
    {true, QPalette::Active, QPalette::Highlight},          // 29 menu highlight
    {true, QPalette::Active, QPalette::Window},             // 30 menu bar
};

}  // namespace

std::optional<QColor> SystemColor(int index) {
    if (index < 0 || index >= int(std::size(kRoles)) || !kRoles[index].exists) return std::nullopt;
    QPalette palette = QGuiApplication::palette();
    return palette.color(kRoles[index].group, kRoles[index].role);
}

QColor FromRgbValue(uint32_t rgb) {
    return QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF));
}

std::optional<QColor> BrushColor(uint32_t colour) {
    if (colour & kSysColorFlag) return SystemColor(int(colour & 0x1F));
    return FromRgbValue(colour);
}

int64_t ResolveColor(uint32_t colour) {
    switch (colour >> 24) {
        case 0x00:
        case 0x02:
            return colour & 0xFFFFFF;
        case 0x80: {
            uint32_t index = colour & 0xFFFF;
            std::optional<QColor> c =
                index < std::size(kRoles) ? SystemColor(int(index)) : std::nullopt;
            if (!c) return -1;
            return RGB(uint8_t(c->red()), uint8_t(c->green()), uint8_t(c->blue()));
        }
        default:
            return -1;
    }
}
