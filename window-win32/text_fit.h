#pragma once
// Widths that let a control show its whole text as drawn in its own font: the control table gives
// places in twips, and a font renders wider than the table's author saw on some systems and DPIs.
#include <windows.h>

#include <string_view>

#include "window/control_table.h"

// The text's width in pixels in the control's font (WM_GETFONT), tabs expanded as a list box
// with LBS_USETABSTOPS expands them.
int TextWidth(HWND control, std::wstring_view text);

// The width the control needs to show the text: the text, and for a check box its box and the
// gap before the text, for a button its edges.
int FittingWidth(HWND control, window::Kind kind, std::wstring_view text, int dpi);

// Widens the control, keeping its left edge, when the text does not fit; never narrows it below
// the width it was given.
void WidenToFit(HWND control, window::Kind kind, std::wstring_view text, int dpi, int givenWidth);
