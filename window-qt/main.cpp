// kelvarnost: the window. A second copy ends at once, before any window or file is touched.
#include <QApplication>

#include "window-qt/dummy.h"

#ifndef _WIN32
#include "platform/launcher.h"
#include "window-qt/desktop_opener.h"
#endif

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    Dummy window;
    if (window.Ended()) return 0;
#ifndef _WIN32
    // "Отчет" and "Настройки": a file the desktop cannot open shows an error box, not only a
    // line in the report the user is not looking at.
    DesktopOpener opener([&window](const std::string& path, const std::string& why) {
        window.OpenFailed(path, why);
    });
    SetLauncher(&opener);
    const int rc = QApplication::exec();
    SetLauncher(nullptr);
    return rc;
#else
    return QApplication::exec();
#endif
}
