#pragma once

#include "Figures.h"
#include "ParallelSizes.h"

namespace rokutama {

// The figures of a year by day, month and weekday, and by shop and by model, worked out in one
// pass over the entries. A large diary is shared out among threads: each sums its part of the
// entries into tables of its own (a day of the year to its sums, a name to its days), read
// from the entries' stored bytes, and the tables are joined at the end. The figures are
// exactly those that yearFigures and namedFigures give.
struct DiaryFigures {
    YearFigures year;
    // Only when asked for: the figures of each shop and of each model of the year, names in
    // the order a Japanese reader expects (see inReadingOrder).
    QList<NamedFigures> shops, models;
};

struct FiguresRequest {
    int year = 0;           // the year counted (figuresYear for the diary's own)
    bool shops = false;     // also by shop
    bool models = false;    // also by model
    int shopField = Tenmei; // where the names of `shops` come from (namedFigures: any field)
    int modelField = Kishu;
    // How the work is shared out: a diary of fewer entries than `parallelFrom` is counted on
    // the calling thread; else up to `threads` threads (0: one per core) take pieces of up to
    // `pieceSize` entries each.
    int threads = 0;
    qsizetype parallelFrom = ParallelSizes::FiguresFrom;
    qsizetype pieceSize = 4096;
};

DiaryFigures diaryFigures(const LedgerStore& entries, const FiguresRequest& request);
// The diary's own year, with shops and models.
DiaryFigures diaryFigures(const LedgerStore& entries);

// Names in the order a Japanese reader expects them (Japanese collation: kana by their
// reading whether hiragana, katakana or half-width, then kanji); names the collation finds
// equal keep their order by code points.
void inReadingOrder(QList<NamedFigures>& named);

} // namespace rokutama
