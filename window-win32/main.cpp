// kelvarnost.exe: the window. A second copy ends at once, before any window or file is touched.
#include <windows.h>

#include "window-win32/dummy.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    Dummy window;
    if (window.Ended()) return 0;
    return window.Run();
}
