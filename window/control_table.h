#pragma once
// The main window's controls as data: what each one is, its caption and tooltip, the control it
// sits in and its place in twips (1/1440 inch). Both windows create their controls from this
// table, in its order (which is also the tab order).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace window {

enum class Kind {
    Label,      // static text
    CheckList,  // a list with a check box in front of each line
    Frame,      // a group box with a caption
    Separator,  // a frame without caption: a horizontal line
    Button,     // one of the cmdNavigate array
    CheckBox,
    Journal,      // a plain list, its height kept exactly (not shrunk to whole lines)
    StatusLabel,  // a label with a single-line border and a transparent background
    PictureBox,   // the progress host: hidden, in the desktop colour
};

enum class Container { Window, Frame1 };

struct Twips {
    int left = 0, top = 0, width = 0, height = 0;
};

struct ControlSpec {
    std::string_view name;
    Kind kind;
    bool array;     // a member of a control array, told apart by index
    int16_t index;  // 0 for a single control
    std::string_view caption;
    std::string_view tooltip;
    Container container;
    Twips place;  // inside the container
};

// Client area of the window.
inline constexpr int kClientWidthTwips = 9975;
inline constexpr int kClientHeightTwips = 6045;

std::span<const ControlSpec> ControlTable();

// The control of that name (and index, for an array), or null.
const ControlSpec* FindControl(std::string_view name, int16_t index = 0);

// Its name for automation and tests: the name, with "_" and the index for an array member
// ("cmdNavigate_300", "Label1_0").
std::string ControlKey(const ControlSpec& control);

// Its place inside the window's client area: a control in Frame1 is moved by the frame's corner.
Twips PlaceInWindow(const ControlSpec& control);

}  // namespace window
