#include "FiguresCache.h"

#include "Ledger.h"

namespace rokutama {

FiguresCache::FiguresCache(Ledger& ledger) : QObject(&ledger)
{
    const auto drop = [this] { m_figures.reset(); };
    connect(&ledger, &QAbstractItemModel::modelAboutToBeReset, this, drop);
    connect(&ledger, &QAbstractItemModel::modelReset, this, drop);
    connect(&ledger, &QAbstractItemModel::rowsInserted, this, drop);
    connect(&ledger, &QAbstractItemModel::rowsRemoved, this, drop);
    connect(&ledger, &QAbstractItemModel::rowsMoved, this, drop);
    connect(&ledger, &QAbstractItemModel::layoutChanged, this, drop);
    connect(&ledger, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                if (first.column() != Ruikei || last.column() != Ruikei)
                    m_figures.reset();
            });
}

FiguresCache* FiguresCache::find(const Ledger& ledger)
{
    return ledger.findChild<FiguresCache*>(QString(), Qt::FindDirectChildrenOnly);
}

std::shared_ptr<const DiaryFigures> FiguresCache::of(const Ledger& ledger)
{
    FiguresCache* cache = find(ledger);
    // Keeping the figures beside the diary changes nothing of it, though it adds a child
    // object to it.
    if (!cache)
        cache = new FiguresCache(const_cast<Ledger&>(ledger));
    if (!cache->m_figures)
        cache->m_figures = std::make_shared<const DiaryFigures>(diaryFigures(ledger.store()));
    return cache->m_figures;
}

void FiguresCache::forget(const Ledger& ledger)
{
    if (FiguresCache* cache = find(ledger))
        cache->m_figures.reset();
}

} // namespace rokutama
