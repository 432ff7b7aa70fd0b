#pragma once

#include "ledger/Figures.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace rokutama {

// The data files of several years, each read with the program's own reader into a diary of
// its own, and their figures. The open diary is never touched.
class YearFiles {
public:
    // One file: its figures, or why there are none.
    struct Year {
        QString path;
        std::optional<YearFigures> figures;
        QString problem;   // why the file was not read, or what was wrong with it
        bool open = false; // the open diary, as it stands in memory
    };

    // The data files in a folder, known by their first item (the header), not by their
    // names; in order of their names.
    static QStringList dataFilesIn(const QString& folder);
    // Whether a file starts with the header of a data file.
    static bool isDataFile(const QString& path);

    // The figures of each of `paths`, in order of their years (files that were not read last).
    // The file `openPath` is the open diary, whose figures as it stands in memory are `open`.
    // A file read before (by any YearFiles of this run) and not changed since is not read
    // again: the window opened again shows at once what it showed.
    QList<Year> load(const QStringList& paths, const QString& openPath, const YearFigures& open);

private:
    struct Kept {
        QDateTime modified;
        qint64 size = -1;
        Year year;
    };
    // The files of the last load, by path.
    static QHash<QString, Kept>& kept();
};

} // namespace rokutama
