// Started by close_mid_run_test with an application directory: the real window, ending as the
// program does. It starts an analysis, and from the analysis's first yield presses Esc and closes
// the window. The window must end the process there; whatever runs after that says so on stdout.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "window-qt/dummy.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    Dummy::Options o;
    o.checkSingleInstance = false;
    o.applicationDirectory = argv[1];
    Dummy w(o);

    std::function<void()> during = [&] {
        if (w.session().Working != 1) {
            QTimer::singleShot(0, during);
            return;
        }
        QTest::keyClick(w.controls().ListOfTablesToIgnore, Qt::Key_Escape);
        w.close();
        std::puts("closing returned into the run");
        std::fflush(stdout);
    };
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, during);
        w.controls().cmdNavigate.at(0)->click();
        std::puts("the analysis went on to its end");
        std::fflush(stdout);
        QCoreApplication::exit(3);
    });
    return QApplication::exec();
}
