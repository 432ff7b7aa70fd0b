/*
 * Turns the name list into quoted lines of text and back. read() loads the bytes under a size
 * limit, then has a RecordReader hand out the items: the first is the data file's path, the later
 * ones go to the list chosen by the last marker. write() builds the same layout in memory, gives
 * up at the first text that cannot be stored, and passes the finished bytes to
 * writeFileAtomically. No state is kept between calls.
 */
#include "NameListFile.h"

#include "Cp932.h"
#include "ProgramFolder.h"
#include "RegularFile.h"
#include "TextRecords.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace rokutama::NameListFile {

namespace {

// read() and write() share both marker texts; with a changed one, names in existing files would be
// dropped or join the wrong list.
QString shopMarker()
{
    return u"店名ファイル"_s;
}

QString modelMarker()
{
    return u"機種ファイル"_s;
}

} // namespace

QString path()
{
    // Where the program's own folder is not writable, this call also makes the configuration
    // folder.
    QString folder = ProgramFolder::settingsPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + u"parafile"_s;
}

Contents read(const QString& path)
{
    using Status = Contents::Status;
    Contents contents;
    QFile file;
    switch (RegularFile::open(path, file, MaxBytes)) {
    case RegularFile::Status::Opened:
        break;
    case RegularFile::Status::Missing:
        return contents;
    case RegularFile::Status::NotAFile:
        contents.status = Status::NotAFile;
        return contents;
    case RegularFile::Status::TooLarge:
        contents.status = Status::TooLarge;
        return contents;
    case RegularFile::Status::CannotOpen:
        contents.status = Status::CannotRead;
        return contents;
    }
    // Never more than the limit, even from a file that grows while it is read.
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(file.size(), MaxBytes)));
    // At exactly MaxBytes the loop reads once more, so that a single further byte shows up as
    // TooLarge instead of being cut off silently.
    while (bytes.size() <= MaxBytes) {
        const QByteArray more = file.read(qint64(1) << 20);
        if (more.isEmpty())
            break;
        bytes += more;
    }
    // An empty read means the end or a failure alike; only error() tells them apart, and it is
    // asked before close() can clear it.
    const bool failed = file.error() != QFileDevice::NoError;
    file.close();
    contents.status = failed                    ? Status::CannotRead
                      : bytes.size() > MaxBytes ? Status::TooLarge
                                                : Status::Read;
    if (contents.status != Status::Read)
        return contents;

    RecordReader reader(bytes);
    QByteArrayView item;
    if (reader.next(item) != RecordReader::Status::Item)
        return contents;
    contents.lastFile = Cp932::decode(item, &contents.undecodable);

    QStringList* section = nullptr;
    while (reader.next(item) == RecordReader::Status::Item) {
        QString name = Cp932::decode(item, &contents.undecodable);
        if (name == shopMarker())
            section = &contents.shops;
        else if (name == modelMarker())
            section = &contents.models;
        else if (section)
            section->append(std::move(name));
    }
    return contents;
}

WriteResult write(const QString& path, const QString& dataFile, const QStringList& shops,
                  const QStringList& models, FileOps* ops)
{
    QByteArray out;
    qsizetype line = 0;
    auto add = [&](const QString& text) {
        out.append('"');
        const bool ok = Cp932::appendStorable(text, out);
        out.append("\"\r\n", 3);
        ++line;
        return ok;
    };
    auto unstorable = [&](const QString& text) {
        WriteResult r;
        r.status = WriteResult::Status::Unstorable;
        r.row = line - 1;
        r.field = 0;
        const qsizetype at = Cp932::firstUnwritable(text);
        r.error = u"%1行目の「%2」には保存できない文字（%3）があります。"_s.arg(
            QString::number(line), text, text.mid(at, text[at].isHighSurrogate() ? 2 : 1));
        return r;
    };

    if (!add(dataFile))
        return unstorable(dataFile);
    add(shopMarker());
    for (const QString& shop : shops) {
        if (!add(shop))
            return unstorable(shop);
    }
    add(modelMarker());
    for (const QString& model : models) {
        if (!add(model))
            return unstorable(model);
    }
    return writeFileAtomically(path, out, ops);
}

} // namespace rokutama::NameListFile
