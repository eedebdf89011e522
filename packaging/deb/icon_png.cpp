// Writes the program's icon as OUT_DIR/<size>.png for each size given, for the icon theme.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <string>

#include "window-qt/dummy_images.h"

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        const int size = std::stoi(argv[i]);
        const std::string path = dir + "/" + std::to_string(size) + ".png";
        if (!DummyIconImage(size).save(QString::fromStdString(path), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
