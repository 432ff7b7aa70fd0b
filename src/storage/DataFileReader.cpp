// Reading a data file. There are three ways through a record, and they give the same result:
//
// - The one-pass way (BlockReader::nextWritten): a record that stands as the program writes it,
//   fourteen quoted items on one line ending in CR LF and all within the block at hand, is split
//   and decoded in one pass straight into the store. Nearly every record of a file the program
//   wrote goes this way.
// - The general way (BlockReader::nextGroup): every other record (unquoted items, text after a
//   closing quote, records over several lines, stray lines, a record that runs past the end of
//   the block) is read item by item by the RecordReader, whole lines at a time, and decoded item
//   by item into the store.
// - The copy: in a record whose texts could take more than LargestDirectRecord bytes, each text
//   longer than LongFieldBytes is decoded apart and then copied in, so that the store is never
//   asked for far more room than it needs.
//
// The block size never shows in the result: a group that may go on past the end of a block is
// read again from its start once more bytes are in. So every way and every block size gives the
// same entries, the same problem text and line numbers, the same stray lines, the same count of
// undecodable places and the same `complete`, and the fuzzer (tests/fuzz/fuzz_datafile.cpp)
// checks that on arbitrary bytes against the internal switches of DataFileInternal.h.

#include "DataFile.h"
#include "DataFileInternal.h"

#include "BlockReader.h"
#include "Cp932.h"
#include "RegularFile.h"
#include "TextRecords.h"
#include "ledger/LedgerStoreInternals.h"
#include "ledger/Money.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace rokutama::DataFile {

namespace {

constexpr qint64 ProgressStep = 4 << 20;

} // namespace

using internal::Findings;
using internal::ReadOptions;
using internal::Stretch;

ReadResult read(const QString& path, const Progress& progress)
{
    // Only a regular file: a folder cannot be read, and a named pipe or a device would
    // block the program or never end.
    QFile file;
    ReadResult refused;
    if (RegularFile::open(path, file, -1, &refused.reason) != RegularFile::Status::Opened)
        return refused;
    return internal::readDevice(file, file.size(), progress, ReadOptions());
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

// At most this many stray lines are named in the text for the user; the rest are counted.
constexpr std::size_t StrayLinesNamed = 10;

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

void internal::readStretch(BlockReader& reader, bool quickRecords, qint64 stopAt, Stretch& out,
                           const std::function<void(qint64)>& progressAt)
{
    Findings& found = out.found;
    auto noteUndecodable = [&](qsizetype places, const char* at) {
        found.undecodable += places;
        if (places != 0 && found.firstUndecodable < 0)
            found.firstUndecodable = reader.filePosition(at);
    };

    LedgerStore& entries = out.entries;
    QByteArray written(BlockReader::WrittenRecordRoom, Qt::Uninitialized);
    qint64 nextReport = (reader.filePosition() / ProgressStep + 1) * ProgressStep;
    auto reportProgress = [&] {
        if (progressAt && reader.filePosition() >= nextReport) {
            progressAt(reader.filePosition());
            nextReport = reader.filePosition() + ProgressStep;
        }
    };
    std::array<QByteArrayView, FieldCount> items;
    int count = 0;
    RecordReader::Status status = RecordReader::Status::Item;
    for (;;) {
        if (reader.filePosition() >= stopAt && !reader.insideLine()) {
            out.end = reader.filePosition();
            return;
        }
        // Most records stand as the program wrote them and are decoded as they are split.
        qsizetype places = 0;
        const char* undecodable = nullptr;
        if (char* const end =
                quickRecords ? reader.nextWritten(written.data(), places, undecodable) : nullptr) {
            const auto length = std::size_t(end - written.constData());
            std::memcpy(LedgerStoreInternals::of(entries).appendRoom(length), written.constData(),
                        length);
            LedgerStoreInternals::of(entries).appendWritten(length);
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
            char* const begin = LedgerStoreInternals::of(entries).appendRoom(std::size_t(room));
            char* to = begin;
            for (std::size_t f = 0; f < FieldCount; ++f) {
                if (f != 0)
                    *to++ = LedgerStoreInternals::FieldSeparator;
                qsizetype bad = 0;
                to = Cp932::decodeToUtf8(items[f], to, bad);
                noteUndecodable(bad, items[f].data());
            }
            LedgerStoreInternals::of(entries).appendWritten(std::size_t(to - begin));
        } else {
            // A record of long texts: their UTF-8 lengths are counted first (a text of many MiB
            // on several threads), so that the record takes its exact length in the store and
            // they are decoded straight into it.
            std::array<std::unique_ptr<Cp932::LongText>, FieldCount> longs;
            qsizetype length = FieldCount - 1;
            for (std::size_t f = 0; f < FieldCount; ++f) {
                if (items[f].size() > LongFieldBytes) {
                    longs[f] = std::make_unique<Cp932::LongText>(items[f]);
                    length += longs[f]->size();
                } else {
                    length += Cp932::decodedRoom(items[f].size());
                }
            }
            char* const begin = LedgerStoreInternals::of(entries).appendRoom(std::size_t(length));
            char* to = begin;
            for (std::size_t f = 0; f < FieldCount; ++f) {
                if (f != 0)
                    *to++ = LedgerStoreInternals::FieldSeparator;
                qsizetype bad = 0;
                if (longs[f]) {
                    to = longs[f]->decodeTo(to);
                    bad = longs[f]->undecodable();
                    longs[f].reset();
                } else {
                    to = Cp932::decodeToUtf8(items[f], to, bad);
                }
                noteUndecodable(bad, items[f].data());
            }
            LedgerStoreInternals::of(entries).appendWritten(std::size_t(to - begin));
        }
        reportProgress();
    }
    out.reachedEnd = true;
    out.end = reader.filePosition();
    if (reader.failed())
        found.readError = reader.error();
    // Blank lines after the last record hold nothing: only what follows them is a record cut
    // short.
    if (count > 0 || status == RecordReader::Status::Unterminated)
        found.cutAt = reader.firstNonBlank(reader.groupStart());
}

ReadResult internal::readDevice(QIODevice& device, qint64 total, const Progress& progress,
                                const ReadOptions& options)
{
    ReadResult r;
    const qsizetype blockSize = options.blockSize;
    const bool parallel = readsInParallel(device, total, options);
    // A file smaller than a block is read into a buffer of its own size; before the stretches
    // that are read in parallel, only the header's line is read here.
    const qsizetype headerBlock = parallel ? std::min<qsizetype>(blockSize, 1 << 12) : blockSize;
    BlockReader reader(device,
                       total >= 0 && total < headerBlock ? qsizetype(total) + 16 : headerBlock);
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
    if (status != RecordReader::Status::Item || header != internal::headerBytes()) {
        r.status = ReadResult::Status::NotADataFile;
        return r;
    }
    r.status = ReadResult::Status::Read;
    reader.passOverEmptyRestOfLine();

    std::function<void(qint64)> progressAt;
    if (progress)
        progressAt = [&](qint64 done) { progress(done, total); };
    Stretch all;
    if (total > 0)
        LedgerStoreInternals::of(all.entries).expectTexts(std::size_t(total + total / 4));
    if (parallel)
        readInParallel(device, total, reader.filePosition(), options, all, progressAt);
    else
        readStretch(reader, options.quickRecords, NoStop, all, progressAt);
    r.entries = std::move(all.entries);
    if (progress)
        progress(total, total);
    describe(r, device, all.found);

    if (r.entries.isEmpty())
        r.lastRuikei = 0;
    else
        r.lastRuikei = Money::toInt32(r.entries.field(r.entries.size() - 1, Ruikei));
    return r;
}

} // namespace rokutama::DataFile
