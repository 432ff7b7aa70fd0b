// Writing a data file: the entries encoded to code page 932 in the program's own form, then
// saved atomically (SafeFile.h), with the old file kept as NAME.bak when asked.

#include "DataFile.h"
#include "DataFileInternal.h"

#include "Cp932.h"
#include "TextRecords.h"
#include "ledger/Money.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace rokutama::DataFile {

namespace {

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

WriteResult encode(const LedgerStore& entries, QByteArray& out)
{
    out.clear();
    out.reserve(28 + entries.size() * 100);
    appendRecordLine(out, {internal::headerBytes()});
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
