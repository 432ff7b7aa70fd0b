#include "DataFile.h"

#include "BlockReader.h"
#include "Cp932.h"
#include "RegularFile.h"
#include "TextRecords.h"
#include "ledger/Money.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace rokutama::DataFile {

namespace {

constexpr qint64 ProgressStep = 4 << 20;

QByteArray headerBytes()
{
    static const QByteArray bytes = *Cp932::encode(headerText());
    return bytes;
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
    const qsizetype at = Cp932::firstUnwritable(text);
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
    // Only a regular file: a folder cannot be read, and a named pipe or a device would
    // block the program or never end.
    QFile file;
    if (RegularFile::open(path, file) != RegularFile::Status::Opened)
        return {};
    return readDevice(file, file.size(), progress);
}

namespace {

// The 1-based physical lines (CR LF, a lone CR, a lone LF: one line end each) on which the
// bytes at `positions` (ascending) of the device stand, in one pass from the start. Only asked
// for when something is wrong; the device is left where it was.
std::vector<qsizetype> linesAt(QIODevice& device, const std::vector<qint64>& positions)
{
    std::vector<qsizetype> lines;
    lines.reserve(positions.size());
    if (positions.empty())
        return lines;
    const qint64 was = device.pos();
    qsizetype line = 1;
    std::size_t k = 0;
    if (device.seek(0)) {
        bool lastWasCR = false;
        // The byte at the last position itself is looked at only to tell a lone CR before it
        // from CR LF.
        const qint64 last = positions.back();
        for (qint64 i = 0; i <= last;) {
            const QByteArray block = device.read(std::min<qint64>(1 << 16, last + 1 - i));
            if (block.isEmpty())
                break;
            for (const char c : block) {
                if (lastWasCR && c != '\n')
                    ++line;
                lastWasCR = false;
                while (k < positions.size() && positions[k] == i) {
                    lines.push_back(line);
                    ++k;
                }
                if (c == '\n')
                    ++line;
                else if (c == '\r')
                    lastWasCR = true;
                ++i;
            }
        }
        if (lastWasCR)
            ++line;
    }
    for (; k < positions.size(); ++k)
        lines.push_back(line);
    device.seek(was);
    return lines;
}

// Records whose texts could take more than this are decoded apart and then copied, so that
// the store is never asked for far more room than a text takes.
constexpr qsizetype LargestDirectRecord = 1 << 16;

// At most this many stray lines are named in the text for the user; the rest are counted.
constexpr std::size_t StrayLinesNamed = 10;

// What went wrong while reading, gathered so that the lines are counted once at the end.
struct Findings {
    QString readError;            // the device failed
    std::vector<qint64> strays;   // where each stray group began
    qint64 cutAt = -1;            // where the last record that was cut short began
    qint64 firstUndecodable = -1; // the first item that held bytes that did not decode
    qsizetype undecodable = 0;
};

void describe(ReadResult& r, QIODevice& device, const Findings& found)
{
    std::vector<qint64> positions = found.strays;
    if (found.cutAt >= 0)
        positions.push_back(found.cutAt);
    if (found.firstUndecodable >= 0)
        positions.push_back(found.firstUndecodable);
    r.undecodable = found.undecodable;
    r.complete = found.readError.isEmpty() && positions.empty();
    if (r.complete)
        return;
    std::vector<qint64> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    const std::vector<qsizetype> lines = linesAt(device, sorted);
    auto lineOf = [&](qint64 pos) {
        return lines[std::size_t(std::lower_bound(sorted.begin(), sorted.end(), pos) -
                                 sorted.begin())];
    };

    QStringList said;
    if (!found.readError.isEmpty())
        said += u"ファイルを最後まで読み込めませんでした（%1）。"_s.arg(found.readError);
    if (!found.strays.empty()) {
        QStringList named;
        for (const qint64 pos : found.strays) {
            r.strayLines.append(lineOf(pos));
            if (std::size_t(named.size()) < StrayLinesNamed)
                named += u"%1行目"_s.arg(r.strayLines.back());
        }
        QString text = named.join(u'、');
        if (found.strays.size() > StrayLinesNamed)
            text += u"ほか%1か所"_s.arg(found.strays.size() - StrayLinesNamed);
        said += u"項目の数が記録に合わない行があったため、その行を読み込みませんでした"
                u"（%1）。"_s.arg(text);
    }
    if (found.cutAt >= 0)
        said += u"%1行目からの最後の記録が途中で終わっているため、読み込みませんでした。"_s.arg(
            lineOf(found.cutAt));
    if (found.firstUndecodable >= 0)
        said += u"文字として読めないバイトが%1か所にありました（最初は%2行目）。"
                u"読み込んだときのまま残してあり、保存するとそのまま書き戻されます。"_s.arg(
                    QString::number(found.undecodable),
                    QString::number(lineOf(found.firstUndecodable)));
    r.problem = said.join(u'\n');
}

} // namespace

ReadResult readDevice(QIODevice& device, qint64 total, const Progress& progress,
                      qsizetype blockSize, bool quickRecords)
{
    ReadResult r;
    // A file smaller than a block is read into a buffer of its own size.
    BlockReader reader(device, total >= 0 && total < blockSize ? qsizetype(total) + 16 : blockSize);
    QByteArrayView header;
    RecordReader::Status status = RecordReader::Status::Item;
    if (!reader.first(header, status)) {
        if (reader.failed() && reader.filePosition() == 0)
            return r; // nothing could be read at all
        if (status == RecordReader::Status::End) {
            // No item at all (a file of zero bytes): a year without entries.
            r.status = ReadResult::Status::Read;
            r.lastRuikei = 0;
            return r;
        }
    }
    if (status != RecordReader::Status::Item || header != headerBytes()) {
        r.status = ReadResult::Status::NotADataFile;
        return r;
    }
    r.status = ReadResult::Status::Read;
    reader.passOverEmptyRestOfLine();

    Findings found;
    auto noteUndecodable = [&](qsizetype places, const char* at) {
        found.undecodable += places;
        if (places != 0 && found.firstUndecodable < 0)
            found.firstUndecodable = reader.filePosition(at);
    };

    LedgerStore& entries = r.entries;
    QByteArray large; // the texts of a record too large to be decoded straight into the store
    QByteArray written(BlockReader::WrittenRecordRoom, Qt::Uninitialized);
    qint64 nextReport = ProgressStep;
    auto reportProgress = [&] {
        if (progress && reader.filePosition() >= nextReport) {
            progress(reader.filePosition(), total);
            nextReport = reader.filePosition() + ProgressStep;
        }
    };
    std::array<QByteArrayView, FieldCount> items;
    int count = 0;
    for (;;) {
        // Most records stand as the program wrote them and are decoded as they are split.
        qsizetype places = 0;
        const char* undecodable = nullptr;
        if (char* const end =
                quickRecords ? reader.nextWritten(written.data(), places, undecodable) : nullptr) {
            const auto length = std::size_t(end - written.constData());
            std::memcpy(entries.appendRoom(length), written.constData(), length);
            entries.appendWritten(length);
            if (undecodable)
                noteUndecodable(places, undecodable);
            reportProgress();
            continue;
        }
        const BlockReader::Group group = reader.nextGroup(items, count, status);
        if (group == BlockReader::Group::Cut)
            break;
        if (group == BlockReader::Group::Stray) {
            found.strays.push_back(reader.groupStart());
            reportProgress();
            continue;
        }
        qsizetype room = FieldCount - 1;
        for (const QByteArrayView item : items)
            room += Cp932::decodedRoom(item.size());
        if (room <= LargestDirectRecord) {
            char* const begin = entries.appendRoom(std::size_t(room));
            char* to = begin;
            for (std::size_t f = 0; f < FieldCount; ++f) {
                if (f != 0)
                    *to++ = LedgerStore::FieldSeparator;
                qsizetype bad = 0;
                to = Cp932::decodeToUtf8(items[f], to, bad);
                noteUndecodable(bad, items[f].data());
            }
            entries.appendWritten(std::size_t(to - begin));
        } else {
            std::array<qsizetype, FieldCount + 1> ends{};
            large.clear();
            for (std::size_t f = 0; f < FieldCount; ++f) {
                noteUndecodable(Cp932::appendUtf8(items[f], large), items[f].data());
                ends[f + 1] = large.size();
            }
            std::array<QByteArrayView, FieldCount> fields;
            for (std::size_t f = 0; f < FieldCount; ++f)
                fields[f] = QByteArrayView(large).sliced(ends[f], ends[f + 1] - ends[f]);
            entries.appendUtf8(fields);
        }
        reportProgress();
    }
    if (reader.failed())
        found.readError = reader.error();
    if (count > 0 || status == RecordReader::Status::Unterminated)
        found.cutAt = reader.groupStart();
    if (progress)
        progress(total, total);
    describe(r, device, found);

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
    char ruikei[Money::GroupedRoom];
    for (qsizetype row = 0; row < entries.size(); ++row) {
        std::array<QByteArrayView, FieldCount> fields = entries.utf8Fields(row);
        if (entries.isRuikeiRewritten(row))
            fields[Ruikei] =
                QByteArrayView(ruikei, Money::grouped(entries.ruikeiValue(row), ruikei));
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
