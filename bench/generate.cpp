// Writes a realistic data file of N entries, and optionally a name-list file naming it.
//   generate N FILE.dat [PARAFILE]

#include "DiaryGenerator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const qsizetype entries = args.size() >= 3 ? args[1].toLongLong(&ok) : 0;
    QTextStream err(stderr);
    if (!ok || entries < 0 || args.size() > 4) {
        err << "usage: generate N FILE.dat [PARAFILE]\n";
        return 2;
    }
    rokutama::bench::DiaryGenerator generator;
    const QString dataPath = QFileInfo(args[2]).absoluteFilePath();
    if (!generator.writeDataFile(dataPath, entries)) {
        err << "cannot write " << dataPath << '\n';
        return 1;
    }
    if (args.size() == 4 && !generator.writeParaFile(args[3], dataPath)) {
        err << "cannot write " << args[3] << '\n';
        return 1;
    }
    return 0;
}
