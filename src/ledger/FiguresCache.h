#pragma once

#include "DiaryFigures.h"

#include "Parallel.h"

#include <QObject>

#include <memory>

namespace rokutama {

class Ledger;

// The figures of a diary (diaryFigures: the year, by shop, by model), worked out at most once
// after each change of its entries and shared by everyone who shows them: the windows that
// are open when the diary changes all show the figures of one pass. The figures are kept
// beside the Ledger (as a child object of it) and dropped when its entries change; running
// totals being rewritten is no change to them. Whoever needs only the year's figures asks
// for those alone, which takes less than half the time of a pass by shop and model too; they
// are the year of the whole figures, when those are there.
class FiguresCache : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<const DiaryFigures> of(const Ledger& ledger);
    static std::shared_ptr<const YearFigures> yearOf(const Ledger& ledger);
    // Drops what is kept, as a change of the entries does.
    static void forget(const Ledger& ledger);

    // Works the figures out on other threads (a task of Parallel::runAside, sharing its loops
    // with the helpers) while the thread that made it does something else, which must leave
    // the diary alone (such as making a window); they are kept when this goes, waiting for
    // them if need be, as if asked for then. Nothing is worked out when they are kept already.
    enum Need { Year, Whole };
    class Ahead {
    public:
        Ahead(const Ledger& ledger, Need need);
        ~Ahead();
        Ahead(const Ahead&) = delete;
        Ahead& operator=(const Ahead&) = delete;

    private:
        const Ledger& m_ledger;
        Parallel::Aside<DiaryFigures> m_whole;
        Parallel::Aside<YearFigures> m_year;
    };

private:
    explicit FiguresCache(Ledger& ledger);
    static FiguresCache* find(const Ledger& ledger);
    static FiguresCache* cacheOf(const Ledger& ledger);
    void drop();
    // Whether what `need` asks for is kept; keeping figures worked out.
    bool holds(Need need) const;
    void keep(DiaryFigures figures);
    void keep(YearFigures year);

    std::shared_ptr<const DiaryFigures> m_figures;
    std::shared_ptr<const YearFigures> m_year; // only while m_figures is not there
};

} // namespace rokutama
