#include "Backups.h"

#include "DataFile.h"
#include "ledger/Ledger.h"
#include "ledger/Totals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace rokutama::Backups {

namespace {

const QString StampFormat = u"yyyyMMdd-hhmmss"_s;

// The file a save to `path` replaces: a symbolic link is followed, as the save does.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

struct Named {
    Generation generation;
    int number = 1; // "-2", "-3": the second and third of one second
};

// Whether `path` is a folder of this user that no one else may write (a symbolic link is not
// followed): only such a folder holds generations, since anyone may put files into a folder that
// others can write, and its owner may put anything in it.
bool ownFolder(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Whether `path` is a regular file of this user (a symbolic link is not followed).
bool ownFile(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::geteuid();
}

// Makes `folder` (its parents as the umask says) for this user alone, or takes it as it is
// when it is the user's own; false (errno set) when it is not, or cannot be made.
bool makeOwnFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        return false;
    if (::mkdir(name.constData(), 0700) == 0)
        return ::chmod(name.constData(), 0700) == 0;
    if (errno != EEXIST)
        return false;
    if (!ownFolder(folder)) {
        errno = QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink() ? EACCES : ENOTDIR;
        return false;
    }
    return true;
}

// The generations of the file named `fileName` in `folder`, newest first: only files of this
// user, in a folder of this user's own.
QList<Named> generationsIn(const QString& folder, const QString& fileName)
{
    static const QRegularExpression stamp(u"^(\\d{8}-\\d{6})(?:-(\\d{1,4}))?$"_s);
    QList<Named> found;
    if (!ownFolder(folder))
        return found;
    const QString prefix = fileName + u'.';
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        const QRegularExpressionMatch m = stamp.match(QStringView(name).sliced(prefix.size()));
        if (!m.hasMatch())
            continue;
        const QDateTime time = QDateTime::fromString(m.captured(1), StampFormat);
        if (!time.isValid() || !ownFile(dir.filePath(name)))
            continue;
        found.append({{dir.filePath(name), time}, m.hasCaptured(2) ? m.captured(2).toInt() : 1});
    }
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) {
        if (a.generation.time != b.generation.time)
            return a.generation.time > b.generation.time;
        return a.number > b.number;
    });
    return found;
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error ? error : EIO));
}

// Keeps `source` as a generation in `folder`; Failed with the reason when it cannot.
KeepResult keepIn(const QString& source, const QString& folder, const QDateTime& when,
                  BackupOps& ops)
{
    KeepResult r;
    const QString fileName = QFileInfo(source).fileName();
    errno = 0;
    if (!makeOwnFolder(folder)) {
        r.error = u"%1: %2"_s.arg(folder, reason(errno));
        return r;
    }
    const QList<Named> existing = generationsIn(folder, fileName);
    if (!existing.isEmpty() && sameFile(existing.front().generation.path, source)) {
        r.status = KeepResult::Status::NothingToKeep;
        r.path = existing.front().generation.path;
        r.linked = true;
        return r;
    }

    const QString base = fileName + u'.' + when.toString(StampFormat);
    QByteArray copied; // read once, when a copy is needed
    bool haveCopy = false;
    for (int n = 1; n <= 9999; ++n) {
        const QString target = QDir(folder).filePath(n == 1 ? base : u"%1-%2"_s.arg(base).arg(n));
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        errno = 0;
        if (ops.link(source, target)) {
            r.linked = true;
        } else {
            if (errno == EEXIST)
                continue;
            // No link here (another file system, links not allowed): a copy.
            if (!haveCopy) {
                QFile in(source);
                if (!in.open(QIODevice::ReadOnly)) {
                    r.error = u"%1: %2"_s.arg(source, in.errorString());
                    return r;
                }
                copied = in.readAll();
                haveCopy = true;
            }
            const WriteResult written = writeFileAtomically(target, copied, &ops);
            if (!written.ok()) {
                r.error = written.error;
                return r;
            }
            ::chmod(QFile::encodeName(target).constData(), 0600);
        }
        // The link is not synced on its own: the save right after syncs the data file's folder,
        // and a generation lost to a power cut in between costs no data.
        r.status = KeepResult::Status::Kept;
        r.path = target;
        break;
    }
    if (r.status != KeepResult::Status::Kept) {
        r.error = u"%1: %2"_s.arg(folder, reason(EEXIST));
        return r;
    }
    // The oldest beyond the kept number go. A generation that the save has made no longer the
    // data file itself is for this user alone (a new link shares the data file's mode until
    // then, in a folder no one else may enter).
    const QList<Named> now = generationsIn(folder, fileName);
    for (qsizetype i = 0; i < now.size(); ++i) {
        const QString& path = now[i].generation.path;
        if (i >= KeptGenerations)
            QFile::remove(path);
        else if (!sameFile(path, source))
            ::chmod(QFile::encodeName(path).constData(), 0600);
    }
    return r;
}

} // namespace

bool BackupOps::link(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString folderBeside(const QString& dataFilePath)
{
    return QFileInfo(resolved(dataFilePath)).absoluteDir().filePath(u".ロクタマ-backup"_s);
}

QString fallbackFolderFor(const QString& dataFilePath, const QString& fallbackFolder)
{
    const QString folder = QFileInfo(resolved(dataFilePath)).absolutePath();
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    QString name = QFileInfo(folder).fileName();
    if (name.isEmpty())
        name = u"root"_s;
    return QDir(fallbackFolder).filePath(name + u'-' + QString::fromLatin1(hash));
}

KeepResult keep(const QString& dataFilePath, const QString& fallbackFolder, const QDateTime& when,
                BackupOps* ops)
{
    BackupOps plain;
    if (!ops)
        ops = &plain;
    KeepResult r;
    const QString source = resolved(dataFilePath);
    if (dataFilePath.isEmpty() || !QFileInfo(source).isFile()) {
        r.status = KeepResult::Status::NothingToKeep;
        return r;
    }
    r = keepIn(source, folderBeside(source), when, *ops);
    if (r.ok())
        return r;
    const QString besideError = r.error;
    if (!fallbackFolder.isEmpty()) {
        r = keepIn(source, fallbackFolderFor(source, fallbackFolder), when, *ops);
        r.inFallback = true;
        if (r.ok())
            return r;
    }
    r.status = KeepResult::Status::Failed;
    r.error = u"保存の前の版をバックアップとして残せませんでした（%1）。保存はされています。"_s.arg(
        fallbackFolder.isEmpty() ? besideError : besideError + u"／"_s + r.error);
    return r;
}

QList<Generation> list(const QString& dataFilePath, const QString& fallbackFolder)
{
    const QString source = resolved(dataFilePath);
    const QString fileName = QFileInfo(source).fileName();
    QList<Named> all = generationsIn(folderBeside(source), fileName);
    if (!fallbackFolder.isEmpty())
        all.append(generationsIn(fallbackFolderFor(source, fallbackFolder), fileName));
    std::stable_sort(all.begin(), all.end(), [](const Named& a, const Named& b) {
        if (a.generation.time != b.generation.time)
            return a.generation.time > b.generation.time;
        return a.number > b.number;
    });
    QList<Generation> out;
    for (const Named& n : all)
        out.append(n.generation);
    return out;
}

Summary summarize(const QString& generationPath)
{
    Summary s;
    DataFile::ReadResult read = DataFile::read(generationPath);
    if (read.status != DataFile::ReadResult::Status::Read) {
        s.problem = read.status == DataFile::ReadResult::Status::NotADataFile
                        ? u"データファイルではありません。"_s
                        : u"ファイルを開けませんでした。"_s;
        return s;
    }
    s.read = true;
    s.complete = read.complete;
    s.problem = read.problem;
    s.entries = read.entries.size();
    Ledger ledger;
    ledger.replace(std::move(read.entries));
    DiaryState state;
    const TotalsResult totals = computeTotals(ledger, state, QDate::currentDate());
    s.yearTotal = totals.yearText.value_or(QString());
    return s;
}

} // namespace rokutama::Backups
