#include "BestTen.h"

#include "Money.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

namespace rokutama {

namespace {

constexpr int shownRows = 10;

struct Slot {
    QString name; // empty while no entry has matched
    qint32 sum = 0;
};

bool isShown(const Slot& slot)
{
    return !slot.name.isEmpty() || slot.sum != 0;
}

// Sums the entries into one slot per name, each entry into the first equal name.
std::vector<Slot> accumulate(const LedgerStore& entries, const QStringList& names, int field)
{
    QHash<QString, qsizetype> firstIndex;
    firstIndex.reserve(names.size());
    for (qsizetype k = names.size() - 1; k >= 0; --k)
        firstIndex.insert(names[k], k);

    std::vector<Slot> slots(static_cast<std::size_t>(names.size()));
    for (qsizetype row = 0; row < entries.size(); ++row) {
        const auto found = firstIndex.constFind(entries.field(row, field));
        if (found == firstIndex.cend())
            continue;
        const std::optional<qint32> kokan = Money::toInt32(entries.field(row, Kokan));
        const std::optional<double> toshi = Money::toNumber(entries.field(row, Toshi));
        if (!kokan || !toshi)
            continue;
        Slot& slot = slots[static_cast<std::size_t>(*found)];
        const std::optional<qint32> sum = Money::roundToInt32(double(slot.sum) + (*kokan - *toshi));
        if (!sum)
            continue;
        slot.sum = *sum;
        slot.name = names[*found];
    }
    return slots;
}

// The exchange sort: for i = 0 .. n-1, for j = i+1 .. n-1, swap slots i and j when
// sum i < sum j. Pass i leaves the largest sum of slots i.. at i, which is the (i+1)-th
// largest sum of all; once slot i holds it, nothing later can be swapped in, so the pass ends
// there. The sort stops once the slots before it hold ten shown slots, because later passes
// never touch them.
void exchangeSort(std::vector<Slot>& slots)
{
    std::vector<qint32> descending(slots.size());
    std::transform(slots.begin(), slots.end(), descending.begin(),
                   [](const Slot& s) { return s.sum; });
    std::sort(descending.begin(), descending.end(), std::greater<>());

    int shown = 0;
    for (std::size_t i = 0; i < slots.size() && shown < shownRows; ++i) {
        for (std::size_t j = i + 1; j < slots.size() && slots[i].sum < descending[i]; ++j) {
            if (slots[i].sum < slots[j].sum)
                std::swap(slots[i], slots[j]);
        }
        if (isShown(slots[i]))
            ++shown;
    }
}

} // namespace

QList<RankRow> bestTen(const LedgerStore& entries, const QStringList& names, int field)
{
    std::vector<Slot> slots = accumulate(entries, names, field);
    exchangeSort(slots);

    QList<RankRow> rows;
    for (const Slot& slot : slots) {
        if (rows.size() == shownRows)
            break;
        if (!isShown(slot))
            continue;
        rows.append({slot.name, slot.sum == 0 ? QStringLiteral("0") : Money::grouped(slot.sum)});
    }
    return rows;
}

QStringList namesToRank(const LedgerStore& entries, const QStringList& listed, int field)
{
    QStringList names = listed;
    QSet<QString> seen(listed.cbegin(), listed.cend());
    for (qsizetype row = 0; row < entries.size(); ++row) {
        const QString& name = entries.field(row, field);
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        names.append(name);
    }
    return names;
}

} // namespace rokutama
