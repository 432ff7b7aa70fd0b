#include "DataFile.h"

#include "Cp932.h"
#include "TextRecords.h"
#include "ledger/Money.h"

#include <QFile>
#include <QFileInfo>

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
    for (char c : bytes) {
        if (uchar(c) >= 0x80)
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

} // namespace

QString headerText()
{
    return u"ロクタマデータファイル"_s;
}

ReadResult read(const QString& path, const Progress& progress)
{
    ReadResult r;
    if (path.isEmpty() || QFileInfo(path).isDir())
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

    auto note = [&](const QString& problem) {
        if (r.complete)
            r.problem = problem;
        r.complete = false;
    };
    if (readFailed)
        note(u"ファイルを最後まで読み込めませんでした（%1）。"_s.arg(readError));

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
        decoded.resize(0);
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
            start[count] = decoded.size();
            if (!Cp932::decodeToUtf8(item, decoded)) {
                const qsizetype at = item.data() - bytes.constData();
                note(
                    u"%1行目に文字として読めないバイトがありました（「\uFFFD」に置き換えました）。"_s
                        .arg(lineAt(bytes, at)));
            }
            length[count] = decoded.size() - start[count];
            inBuffer[count] = true;
        }
        if (count < FieldCount) {
            if (count > 0 || status == RecordReader::Status::Unterminated) {
                note(
                    u"%1行目からの最後の記録が途中で終わっているため、読み込みませんでした。"_s.arg(
                        lineAt(bytes, count > 0 ? recordStart : item.data() - bytes.constData())));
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
    out.reserve(28 + entries.size() * 72);
    appendRecordLine(out, {headerBytes()});
    for (qsizetype row = 0; row < entries.size(); ++row) {
        for (int f = 0; f < FieldCount; ++f) {
            out.append(f == 0 ? "\"" : ",\"");
            const bool ok = f == Ruikei && entries.isRuikeiRewritten(row)
                                ? Cp932::appendStorable(entries.field(row, f), out)
                                : Cp932::appendStorableUtf8(entries.utf8Field(row, f), out);
            if (!ok) {
                out.clear();
                const QString text = entries.field(row, f);
                const qsizetype at = Cp932::firstUnstorable(text);
                WriteResult r;
                r.status = WriteResult::Status::Unstorable;
                r.row = row;
                r.field = f;
                r.error = u"%1件目の%2には、ファイルに保存できない文字（%3）があります。"_s.arg(
                    QString::number(row + 1), fieldName(f),
                    at < 0 ? QString() : text.mid(at, text[at].isHighSurrogate() ? 2 : 1));
                return r;
            }
            out.append('"');
        }
        out.append("\r\n", 2);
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
        r = writeFileAtomically(path + u".bak"_s, oldBytes, ops);
        if (!r.ok()) {
            r.error = u"元のファイルを控えとして残せませんでした：%1"_s.arg(r.error);
            return r;
        }
    }
    return writeFileAtomically(path, bytes, ops, progress);
}

} // namespace rokutama::DataFile
