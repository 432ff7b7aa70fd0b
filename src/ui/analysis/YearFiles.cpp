#include "YearFiles.h"

#include "storage/Cp932.h"
#include "storage/DataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace rokutama {

bool YearFiles::isDataFile(const QString& path)
{
    static const QByteArray header = '"' + *Cp932::encode(DataFile::headerText()) + '"';
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.read(header.size()) == header;
}

QStringList YearFiles::dataFilesIn(const QString& folder)
{
    QStringList out;
    if (folder.isEmpty())
        return out;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name))
        if (isDataFile(info.filePath()))
            out.append(info.filePath());
    return out;
}

QHash<QString, YearFiles::Kept>& YearFiles::kept()
{
    static QHash<QString, Kept> files;
    return files;
}

QList<YearFiles::Year> YearFiles::load(const QStringList& paths, const QString& openPath,
                                       const YearFigures& open)
{
    const QString openCanonical = QFileInfo(openPath).canonicalFilePath();
    QList<Year> years;
    QHash<QString, Kept> nowKept;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!openCanonical.isEmpty() && info.canonicalFilePath() == openCanonical) {
            years.append({path, open, {}, true});
            continue;
        }
        const auto old = kept().constFind(path);
        if (old != kept().constEnd() && old->modified == info.lastModified() &&
            old->size == info.size()) {
            years.append(old->year);
            nowKept.insert(path, *old);
            continue;
        }
        Year year{path, std::nullopt, {}, false};
        DataFile::ReadResult read = DataFile::read(path);
        switch (read.status) {
        case DataFile::ReadResult::Status::CannotOpen:
            year.problem = u"ファイルを開けません。"_s;
            break;
        case DataFile::ReadResult::Status::NotADataFile:
            year.problem = u"ロクタマのデータファイルではありません。"_s;
            break;
        case DataFile::ReadResult::Status::Read:
            year.figures = yearFigures(read.entries);
            if (!read.complete)
                year.problem = read.problem.simplified();
            break;
        }
        nowKept.insert(path, Kept{info.lastModified(), info.size(), year});
        years.append(std::move(year));
    }
    kept() = std::move(nowKept);
    std::stable_sort(years.begin(), years.end(), [](const Year& a, const Year& b) {
        const int ya = a.figures ? a.figures->year : 100000;
        const int yb = b.figures ? b.figures->year : 100000;
        return ya < yb;
    });
    return years;
}

} // namespace rokutama
