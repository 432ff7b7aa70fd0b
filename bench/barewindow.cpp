// The reference for the start-up time: a bare main window of the program's size with one label
// of Japanese text in the program's font, shown until it has painted once.

#include "QuitAfterFirstPaint.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setFont(rokutama::Fonts::msPGothic(9));
    QMainWindow window;
    window.setCentralWidget(new QLabel(u"ロクタマ　収支の日記"_s));
    window.resize(721, 470); // 10815 x 7050 twips
    new rokutama::bench::QuitAfterFirstPaint(&window);
    window.show();
    return app.exec();
}
