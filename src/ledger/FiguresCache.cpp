#include "FiguresCache.h"

#include "Ledger.h"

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

std::shared_ptr<const DiaryFigures> FiguresCache::of(const Ledger& ledger)
{
    FiguresCache* cache = cacheOf(ledger);
    if (!cache->m_figures) {
        cache->m_figures = std::make_shared<const DiaryFigures>(diaryFigures(ledger.store()));
        cache->m_year.reset();
    }
    return cache->m_figures;
}

std::shared_ptr<const YearFigures> FiguresCache::yearOf(const Ledger& ledger)
{
    FiguresCache* cache = cacheOf(ledger);
    if (cache->m_figures)
        return {cache->m_figures, &cache->m_figures->year};
    if (!cache->m_year)
        cache->m_year = std::make_shared<const YearFigures>(yearFigures(ledger.store()));
    return cache->m_year;
}

void FiguresCache::forget(const Ledger& ledger)
{
    if (FiguresCache* cache = find(ledger))
        cache->drop();
}

} // namespace rokutama
