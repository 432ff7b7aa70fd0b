#pragma once

#include "SafeFile.h"
#include "ledger/LedgerStore.h"

#include <QList>
#include <QString>

#include <vector>

namespace rokutama::CsvFile {

// The diary as a spreadsheet's file, and such a file read back.
//
// Export (encode / write): UTF-8 with a byte order mark (so that LibreOffice Calc and Excel
// open it right by a double-click), every item in double quotes with a double quote doubled,
// CR LF after every row. The first row holds the column captions
//   年月日,店名,投資,交換,収支,累計,台番号,機種,優良台１,…,優良台５,メモ,日付(ISO)
// and then one row per entry: the fourteen fields as in the file, but the running total as a
// plain number ("7,000" is written 7000, the empty total of 0 as 0), then the date as
// yyyy-MM-dd (empty when the date does not read).
//
// Import (read / parse): such a file, or a data file as a spreadsheet saved it: code page 932
// or UTF-8 with or without a byte order mark (told from the bytes: a byte order mark, or bytes
// that are valid UTF-8 and not plain ASCII, mean UTF-8), items with or without quotes, rows
// ended by CR LF, LF or CR, with or without the caption row or the data file's header row
// "ロクタマデータファイル" (empty items after it, as a spreadsheet writes it, are passed over).
// A row of fourteen items is an entry; a fifteenth item (the ISO date) and empty items after
// the fourteenth are passed over; an empty row is passed over; any other row is a line that
// could not be read. A running total that is a plain number becomes the "#,#" form again, so
// an exported diary reads back as the very entries it holds (after its totals). Entries are
// not checked further: the window adds them as registrations.

// The caption row's texts, in column order (fifteen).
QStringList captions();

// The bytes of the export of `entries`.
QByteArray encode(const LedgerStore& entries);
// Writes the export atomically (writeFileAtomically).
WriteResult write(const QString& path, const LedgerStore& entries, FileOps* ops = nullptr);

struct BadLine {
    qsizetype line = 0; // physical line (1-based) where the row begins
    QString reason;     // in words for the user
    bool operator==(const BadLine&) const = default;
};

struct ReadResult {
    enum class Status { Read, CannotOpen };
    enum class Encoding { Utf8, Cp932 };
    Status status = Status::CannotOpen;
    Encoding encoding = Encoding::Utf8;
    QString error;       // CannotOpen: why
    LedgerStore entries; // the entries found, in the order of the file
    QList<BadLine> badLines;
    bool ok() const { return status == Status::Read; }
};

ReadResult read(const QString& path);
ReadResult parse(QByteArrayView bytes);

// For each entry of `found`, whether it is already in `diary`: the same texts in the thirteen
// fields other than the running total (which the totals rewrite and the export writes as a
// plain number). Counted as a multiset: two equal entries found against one in the diary are
// one already there and one new.
std::vector<bool> alreadyIn(const LedgerStore& found, const LedgerStore& diary);

} // namespace rokutama::CsvFile
