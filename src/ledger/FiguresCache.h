#pragma once

#include "DiaryFigures.h"

#include <QObject>

#include <memory>

namespace rokutama {

class Ledger;

// The figures of a diary (diaryFigures: the year, by shop, by model), worked out at most once
// after each change of its entries and shared by everyone who shows them: the windows that
// are open when the diary changes all show the figures of one pass. The figures are kept
// beside the Ledger (as a child object of it) and dropped when its entries change; running
// totals being rewritten is no change to them.
class FiguresCache : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<const DiaryFigures> of(const Ledger& ledger);
    // Drops what is kept, as a change of the entries does.
    static void forget(const Ledger& ledger);

private:
    explicit FiguresCache(Ledger& ledger);
    static FiguresCache* find(const Ledger& ledger);

    std::shared_ptr<const DiaryFigures> m_figures;
};

} // namespace rokutama
