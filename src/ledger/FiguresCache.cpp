#include "FiguresCache.h"

#include "Ledger.h"
#include "Parallel.h"

#include <algorithm>

namespace rokutama {

FiguresCache::FiguresCache(Ledger& ledger) : QObject(&ledger)
{
    const auto changed = [this] { drop(); };
    connect(&ledger, &QAbstractItemModel::modelAboutToBeReset, this, changed);
    connect(&ledger, &QAbstractItemModel::modelReset, this, changed);
    connect(&ledger, &QAbstractItemModel::rowsInserted, this, changed);
    connect(&ledger, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(&ledger, &QAbstractItemModel::rowsMoved, this, changed);
    connect(&ledger, &QAbstractItemModel::layoutChanged, this, changed);
    connect(&ledger, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                if (first.column() != Ruikei || last.column() != Ruikei)
                    drop();
            });
}

FiguresCache* FiguresCache::find(const Ledger& ledger)
{
    return ledger.findChild<FiguresCache*>(QString(), Qt::FindDirectChildrenOnly);
}

FiguresCache* FiguresCache::cacheOf(const Ledger& ledger)
{
    FiguresCache* cache = find(ledger);
    // Keeping the figures beside the diary changes nothing of it, though it adds a child
    // object to it.
    return cache ? cache : new FiguresCache(const_cast<Ledger&>(ledger));
}

void FiguresCache::drop()
{
    m_figures.reset();
    m_year.reset();
}

bool FiguresCache::holds(Need need) const
{
    return m_figures || (need == Year && m_year);
}

void FiguresCache::keep(DiaryFigures figures)
{
    m_figures = std::make_shared<const DiaryFigures>(std::move(figures));
    m_year.reset();
}

void FiguresCache::keep(YearFigures year)
{
    if (!m_figures)
        m_year = std::make_shared<const YearFigures>(std::move(year));
}

std::shared_ptr<const DiaryFigures> FiguresCache::of(const Ledger& ledger)
{
    FiguresCache* cache = cacheOf(ledger);
    if (!cache->holds(Whole))
        cache->keep(diaryFigures(ledger.store()));
    return cache->m_figures;
}

std::shared_ptr<const YearFigures> FiguresCache::yearOf(const Ledger& ledger)
{
    FiguresCache* cache = cacheOf(ledger);
    if (cache->m_figures)
        return {cache->m_figures, &cache->m_figures->year};
    if (!cache->holds(Year))
        cache->keep(yearFigures(ledger.store()));
    return cache->m_year;
}

FiguresCache::Ahead::Ahead(const Ledger& ledger, Need need) : m_ledger(ledger)
{
    const FiguresCache* cache = find(ledger);
    if (cache && cache->holds(need))
        return;
    const LedgerStore& store = ledger.store();
    FiguresRequest request;
    request.year = figuresYear(store);
    request.shops = request.models = need == Whole;
    // One core is left to the thread that made this, busy in the meantime.
    request.threads = std::max(1, Parallel::threads() - 1);
    if (need == Whole)
        m_whole = Parallel::runAside([&store, request] { return diaryFigures(store, request); });
    else
        m_year =
            Parallel::runAside([&store, request] { return diaryFigures(store, request).year; });
}

FiguresCache::Ahead::~Ahead()
{
    // Whatever goes wrong on the way is left for whoever asks for the figures, who works them
    // out again.
    try {
        if (m_whole.valid())
            cacheOf(m_ledger)->keep(m_whole.take());
        else if (m_year.valid())
            cacheOf(m_ledger)->keep(m_year.take());
    } catch (...) {
    }
}

void FiguresCache::forget(const Ledger& ledger)
{
    if (FiguresCache* cache = find(ledger))
        cache->drop();
}

} // namespace rokutama
