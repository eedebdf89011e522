#pragma once
// The real window in a fresh application folder, and what the tests read of its controls.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "window-win32/dummy.h"

// A window started in its own folder; the unload handler records that it ran instead of ending
// the process.
struct OpenWindow {
    explicit OpenWindow(const std::string& settingsText = "");
    ~OpenWindow();
    std::string Path(const std::string& name) const;

    TempDir dir;
    int ended = 0;
    std::unique_ptr<Dummy> window;
};

std::string WindowText(HWND hwnd);
// Column 0 (the table name) and 1 of a check-list line as the list view shows them.
std::string ListViewText(HWND list, int item, int column = 0);
void Tick(HWND list, int item, bool ticked);
std::vector<std::string> JournalLines(HWND journal);
// The child windows of a class whose text is the given one.
std::vector<HWND> ChildrenWithText(HWND parent, const std::wstring& cls, const std::string& text);
// Lets the window handle what is queued, as the message loop would.
void Pump(Dummy& window);
