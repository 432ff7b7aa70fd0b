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
// yyyy-MM-dd (empty when the date does not read). A text that begins with a character that
// makes a spreadsheet take it as a formula (=, +, -, @, a tab, a CR; after any apostrophes) is
// written with one apostrophe more in front; an amount that is a number is never guarded.
//
// Import (read / parse): such a file, or a data file as a spreadsheet saved it: code page 932
// or UTF-8 with or without a byte order mark (told from the bytes: a byte order mark, or bytes
// that are valid UTF-8 and not plain ASCII, mean UTF-8), items with or without quotes, rows
// ended by CR LF, LF or CR, with or without the caption row or the data file's header row
// "ロクタマデータファイル" (empty items after it, as a spreadsheet writes it, are passed over).
// A row of fourteen items is an entry; a fifteenth item (the ISO date) and empty items after
// the fourteenth are passed over; an empty row is passed over; any other row is a line that
// could not be read. A running total that is a plain number becomes the "#,#" form again, so
// an exported diary reads back as the very entries it holds (after its totals). In a file that
// begins with the caption row, a text guarded against formulas loses one apostrophe again.
// Entries are not checked further here: prepareImport makes them fit for the diary.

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
    QString error;                // CannotOpen: why
    LedgerStore entries;          // the entries found, in the order of the file
    std::vector<qsizetype> lines; // for each entry, the physical line where its row begins
    // The ISO dates of the rows whose own date text is not a date, in the order of the file.
    struct IsoDate {
        qsizetype entry = 0;
        QByteArray iso;
    };
    std::vector<IsoDate> isoDates;
    QList<BadLine> badLines;
    bool ok() const { return status == Status::Read; }
};

ReadResult read(const QString& path);
ReadResult parse(QByteArrayView bytes);

// For each entry of `found`, whether it is already in `diary`: the thirteen fields other than
// the running total (which the totals rewrite and the export writes as a plain number) are
// alike. Dates that read are alike when they are the same day ("23/01/01", "2023/1/1"),
// amounts that are numbers when they are the same number ("50,000", "50000"), and texts when
// they are the same once line ends are taken alike (CR LF, LF, CR). Counted as a multiset:
// two equal entries found against one in the diary are one already there and one new.
std::vector<bool> alreadyIn(const LedgerStore& found, const LedgerStore& diary);

// What an import would add to a diary, and what it did to the rows found on the way.
struct ImportOptions {
    int year = 0; // the year of a date without one ("1月1日"); 0: none known
};
struct Import {
    LedgerStore added;        // the entries to add, in the order of the file, as the diary
                              // holds them (dates yy/MM/dd, line ends CR LF, storable texts)
    qsizetype found = 0;      // entries found in the file
    qsizetype known = 0;      // of which already in the diary
    qsizetype datesRead = 0;  // dates a spreadsheet rewrote, read with the ISO date or the year
    qsizetype textsFixed = 0; // entries whose texts had characters the file cannot hold
    QList<BadLine> undated;   // rows whose date cannot be read, with their first items; not
                              // in `added`
    QList<BadLine> fixed;     // where characters were replaced, and how (the first few)
};

// Whether some row found has a date without its year ("1月1日") and no ISO date: then the
// year is asked for unless the diary tells it (diaryYear).
bool needsYear(const ReadResult& found);
// The year most of the diary's dates are in; 0 when none reads.
int diaryYear(const LedgerStore& diary);

// The entries of `found` made fit for the diary and compared with it: a date a spreadsheet
// rewrote ("1月1日", "2023-01-01", "2023年1月1日") is read with the row's ISO date, else in
// `options.year`, and written yy/MM/dd; line ends inside texts become CR LF; texts go through
// the same replacement as typed ones (look-alikes) and a character the file still cannot hold
// becomes "＂" for a double quote, else "〓". `found` is taken: its entries are moved into
// `added` where nothing changed and nothing was there already.
Import prepareImport(ReadResult&& found, const LedgerStore& diary, const ImportOptions& options);

// The diary with the entries of `added` put in by date in one pass, as registering them one by
// one in the order of the file would put them: each after the entries of its day already
// there, and those of one day in the order of the file; an entry whose date does not read at
// the end. `rows`: where the added entries stand then, ascending. The diary must be in date
// order (as a diary always is); the entries of both are shared, not copied.
struct Merged {
    LedgerStore entries;
    std::vector<qsizetype> rows;
};
Merged mergeByDate(const LedgerStore& diary, LedgerStore&& added);

// The names of the shops (`which` 0) or of the models (1) of the entries at `rows` (ascending)
// of `store`, each once, in the order first met, empty ones left out: what learning each
// entry's name in turn would learn.
QStringList namesAt(const LedgerStore& store, const std::vector<qsizetype>& rows, int which);

} // namespace rokutama::CsvFile
