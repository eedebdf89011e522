/*
 * Starts the real window in a temporary folder and reads or sets its controls with window
 * messages, so tests see what the controls themselves hold. The settings file is written before
 * the Dummy is constructed. Texts come back as UTF-8, converted from the wide strings of the
 * controls.
 */
#include "tests/window-win32/window_fixture.h"

#include <commctrl.h>

#include <filesystem>
#include <fstream>

#include "platform/app_dir.h"
#include "platform/codepage.h"
#include "platform/wide_win.h"

OpenWindow::OpenWindow(const std::string& settingsText) {
    if (!settingsText.empty()) {
        std::ofstream f(std::filesystem::path(Utf8ToWide(Path("Kelvarnost.ini"))),
                        std::ios::binary);
        f << Utf8ToAnsi(settingsText);
    }
    Dummy::Options o;
    // Otherwise another running copy could make the test window end at once.
    o.checkSingleInstance = false;
    o.applicationDirectory = dir.Path() + "\\";
    o.endProcess = [this] { ++ended; };
    window = std::make_unique<Dummy>(o);
}

OpenWindow::~OpenWindow() {
    // The window goes first, so its teardown runs while the application directory is still set.
    window.reset();
    SetApplicationDirectory("");
}

std::string OpenWindow::Path(const std::string& name) const {
    return dir.Path() + "\\" + name;
}

std::string WindowText(HWND hwnd) {
    // One character more for the terminating null; the resize to the copied length drops it again.
    std::wstring text(size_t(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return WideToUtf8(text);
}

std::string ListViewText(HWND list, int item, int column) {
    // Holds 511 characters and the null; longer text is cut.
    wchar_t buffer[512] = {};
    LVITEMW lv{};
    lv.iSubItem = column;
    lv.pszText = buffer;
    lv.cchTextMax = int(std::size(buffer));
    SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(item), reinterpret_cast<LPARAM>(&lv));
    return WideToUtf8(buffer);
}

void Tick(HWND list, int item, bool ticked) {
    LVITEMW lv{};
    lv.stateMask = LVIS_STATEIMAGEMASK;
    // In a list view with check boxes, state image 1 is the empty box and 2 the ticked one.
    lv.state = INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1);
    SendMessageW(list, LVM_SETITEMSTATE, WPARAM(item), reinterpret_cast<LPARAM>(&lv));
}

std::vector<std::string> JournalLines(HWND journal) {
    std::vector<std::string> lines;
    const int n = int(SendMessageW(journal, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        std::wstring line(size_t(SendMessageW(journal, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
        line.resize(size_t(
            SendMessageW(journal, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line.data()))));
        lines.push_back(WideToUtf8(line));
    }
    return lines;
}

namespace {

struct Search {
    std::wstring cls;
    std::string text;
    std::vector<HWND> found;
};

BOOL CALLBACK Visit(HWND child, LPARAM p) {
    auto* s = reinterpret_cast<Search*>(p);
    wchar_t name[64] = {};
    GetClassNameW(child, name, int(std::size(name)));
    // The class name is compared without case, the text exactly, trailing spaces included.
    if (_wcsicmp(name, s->cls.c_str()) == 0 && WindowText(child) == s->text)
        s->found.push_back(child);
    // TRUE keeps the enumeration going, so duplicates are found too.
    return TRUE;
}

}  // namespace

std::vector<HWND> ChildrenWithText(HWND parent, const std::wstring& cls, const std::string& text) {
    Search search{cls, text, {}};
    EnumChildWindows(parent, &Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void Pump(Dummy& window) {
    window.DoEvents();
}
