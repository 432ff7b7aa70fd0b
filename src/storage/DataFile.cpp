#include "DataFile.h"

#include "Cp932.h"
#include "TextRecords.h"
#include "ledger/Money.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

using namespace Qt::StringLiterals;

namespace rokutama::DataFile {

namespace {

constexpr qint64 ProgressStep = 4 << 20;

QByteArray headerBytes()
{
    static const QByteArray bytes = *Cp932::encode(headerText());
    return bytes;
}

// The 1-based physical line on which byte `pos` stands (CR LF, a lone CR, a lone LF: one line
// end each). Only asked for when something is wrong, so one pass is fine.
qsizetype lineAt(QByteArrayView bytes, qsizetype pos)
{
    qsizetype line = 1;
    for (qsizetype i = 0; i < pos && i < bytes.size(); ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    }
    return line;
}

bool isAscii(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    for (quint64 word; i + 8 <= size; i += 8) {
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < size; ++i) {
        if (uchar(p[i]) >= 0x80)
            return false;
    }
    return true;
}

QString fieldName(int field)
{
    static const char16_t* const names[FieldCount] = {
        u"日付", u"店名",    u"投資",    u"交換",    u"収支",    u"累計",    u"台番",
        u"機種", u"優良台1", u"優良台2", u"優良台3", u"優良台4", u"優良台5", u"メモ"};
    return QString::fromUtf16(names[field]);
}

WriteResult unstorable(const LedgerStore& entries, qsizetype row, int field)
{
    const QString text = entries.field(row, field);
    const qsizetype at = Cp932::firstUnstorable(text);
    WriteResult r;
    r.status = WriteResult::Status::Unstorable;
    r.row = row;
    r.field = field;
    r.error = u"%1件目の%2には、ファイルに保存できない文字（%3）があります。"_s.arg(
        QString::number(row + 1), fieldName(field),
        at < 0 ? QString() : text.mid(at, text[at].isHighSurrogate() ? 2 : 1));
    return r;
}

} // namespace

QString headerText()
{
    return u"ロクタマデータファイル"_s;
}

ReadResult read(const QString& path, const Progress& progress)
{
    ReadResult r;
    // Only a regular file: a folder cannot be read, and a named pipe or a device would
    // block the program or never end.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return r;
    const QByteArray bytes = file.readAll();
    const bool readFailed = file.error() != QFileDevice::NoError;
    const QString readError = file.errorString();
    file.close();
    if (readFailed && bytes.isEmpty())
        return r;
    const qint64 total = bytes.size();

    RecordReader reader(bytes);
    QByteArrayView item;
    const RecordReader::Status first = reader.next(item);
    if (first == RecordReader::Status::End) {
        // No item at all (a file of zero bytes): a year without entries.
        r.status = ReadResult::Status::Read;
        r.lastRuikei = 0;
        return r;
    }
    if (first != RecordReader::Status::Item || item != headerBytes()) {
        r.status = ReadResult::Status::NotADataFile;
        return r;
    }
    r.status = ReadResult::Status::Read;

    // Only the first problem is told, so its line is counted once: a file with a broken byte in
    // every line costs no more than one pass for it.
    auto note = [&](auto problem) {
        if (r.complete)
            r.problem = problem();
        r.complete = false;
    };
    if (readFailed)
        note([&] { return u"ファイルを最後まで読み込めませんでした（%1）。"_s.arg(readError); });

    LedgerStore& entries = r.entries;
    // Items that are plain ASCII are handed over as they stand in the file; the others are
    // decoded into one buffer per record, whose views are taken once it is complete.
    QByteArray decoded;
    std::array<qsizetype, FieldCount> start{};
    std::array<qsizetype, FieldCount> length{};
    std::array<bool, FieldCount> inBuffer{};
    std::array<QByteArrayView, FieldCount> fields;
    qint64 nextReport = ProgressStep;

    for (;;) {
        qsizetype used = 0; // of `decoded`, which only grows
        int count = 0;
        RecordReader::Status status = RecordReader::Status::Item;
        qsizetype recordStart = 0;
        for (; count < FieldCount; ++count) {
            status = reader.next(item);
            if (status != RecordReader::Status::Item)
                break;
            if (count == 0)
                recordStart = item.data() - bytes.constData();
            if (isAscii(item)) {
                fields[count] = item;
                inBuffer[count] = false;
                continue;
            }
            if (decoded.size() < used + Cp932::decodedRoom(item.size()))
                decoded.resize(
                    std::max(2 * decoded.size(), used + Cp932::decodedRoom(item.size())));
            start[count] = used;
            bool ok = true;
            used = Cp932::decodeToUtf8(item, decoded.data() + used, ok) - decoded.constData();
            if (!ok) {
                const qsizetype at = item.data() - bytes.constData();
                note([&] {
                    return u"%1行目に文字として読めないバイトがありました（「\uFFFD」に置き換えました）。"_s
                        .arg(lineAt(bytes, at));
                });
            }
            length[count] = used - start[count];
            inBuffer[count] = true;
        }
        if (count < FieldCount) {
            if (count > 0 || status == RecordReader::Status::Unterminated) {
                const qsizetype at = count > 0 ? recordStart : item.data() - bytes.constData();
                note([&] {
                    return u"%1行目からの最後の記録が途中で終わっているため、読み込みませんでした。"_s
                        .arg(lineAt(bytes, at));
                });
            }
            break;
        }
        for (int f = 0; f < FieldCount; ++f) {
            if (inBuffer[f])
                fields[f] = QByteArrayView(decoded).sliced(start[f], length[f]);
        }
        entries.appendUtf8(fields);
        if (progress && reader.position() >= nextReport) {
            progress(reader.position(), total);
            nextReport = reader.position() + ProgressStep;
        }
    }
    if (progress)
        progress(total, total);

    if (entries.isEmpty())
        r.lastRuikei = 0;
    else
        r.lastRuikei = Money::toInt32(entries.field(entries.size() - 1, Ruikei));
    return r;
}

WriteResult encode(const LedgerStore& entries, QByteArray& out)
{
    out.clear();
    out.reserve(28 + entries.size() * 100);
    appendRecordLine(out, {headerBytes()});
    QByteArray ruikei;
    for (qsizetype row = 0; row < entries.size(); ++row) {
        std::array<QByteArrayView, FieldCount> fields = entries.utf8Fields(row);
        if (entries.isRuikeiRewritten(row)) {
            ruikei = Money::grouped(entries.ruikeiValue(row)).toLatin1();
            fields[Ruikei] = ruikei;
        }
        // Room for the record: its texts (never longer in code page 932), three quotes or
        // commas per item and the line end.
        qsizetype room = 3 * FieldCount + 2;
        for (const QByteArrayView f : fields)
            room += f.size();
        const qsizetype base = out.size();
        out.resize(base + room);
        char* d = out.data() + base;
        for (int f = 0; f < FieldCount; ++f) {
            if (f != 0)
                *d++ = ',';
            *d++ = '"';
            d = Cp932::encodeStorableUtf8(fields[f], d);
            if (!d) {
                out.clear();
                return unstorable(entries, row, f);
            }
            *d++ = '"';
        }
        *d++ = '\r';
        *d++ = '\n';
        out.resize(d - out.constData());
    }
    WriteResult r;
    r.status = WriteResult::Status::Written;
    return r;
}

WriteResult write(const QString& path, const LedgerStore& entries, bool keepBackup, FileOps* ops,
                  const Progress& progress)
{
    QByteArray bytes;
    WriteResult r = encode(entries, bytes);
    if (!r.ok())
        return r;
    if (keepBackup && QFileInfo::exists(path)) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly)) {
            r.status = WriteResult::Status::Failed;
            r.error = u"元のファイルを控えとして残せませんでした（%1）"_s.arg(old.errorString());
            return r;
        }
        const QByteArray oldBytes = old.readAll();
        if (old.error() != QFileDevice::NoError) {
            r.status = WriteResult::Status::Failed;
            r.error = u"元のファイルを控えとして残せませんでした（%1）"_s.arg(old.errorString());
            return r;
        }
        old.close();
        // A file that already holds the new bytes (a retry after a save that failed once the
        // file was in place) is no original: the backup made before it is kept.
        if (oldBytes != bytes) {
            r = writeFileAtomically(path + u".bak"_s, oldBytes, ops);
            if (!r.ok()) {
                r.error = u"元のファイルを控えとして残せませんでした：%1"_s.arg(r.error);
                return r;
            }
        }
    }
    return writeFileAtomically(path, bytes, ops, progress);
}

} // namespace rokutama::DataFile
