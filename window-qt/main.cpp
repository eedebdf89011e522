// kelvarnost: the window. A second copy ends at once, before any window or file is touched.
#include <QApplication>

#include "window-qt/dummy.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    Dummy window;
    if (window.Ended()) return 0;
    return QApplication::exec();
}
