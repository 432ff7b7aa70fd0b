#include "NameTidy.h"

#include "Ledger.h"
#include "LedgerStore.h"
#include "LedgerStoreInternals.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rokutama {

QString nameLikeness(const QString& name)
{
    return name.normalized(QString::NormalizationForm_KC).trimmed().toCaseFolded();
}

NameTable::NameTable(const LedgerStore& entries, int field, const QStringList& list)
    : m_originalList(list)
{
    std::unordered_map<std::string_view, qsizetype> rowOf; // utf-8 of a name → its row
    std::vector<QByteArray> keys;                          // what rowOf's views point into
    keys.reserve(std::size_t(list.size()));
    for (const QString& name : list) {
        QByteArray key = name.toUtf8();
        if (rowOf.count(std::string_view(key.constData(), std::size_t(key.size()))))
            continue; // a name the list holds twice (a hand-edited file) becomes one row
        keys.push_back(std::move(key));
        const QByteArray& kept = keys.back();
        rowOf.emplace(std::string_view(kept.constData(), std::size_t(kept.size())), m_rows.size());
        m_rows.append({name, {name}, {}, 0, true});
    }
    std::vector<QByteArray> diaryKeys;
    for (qsizetype entry = 0; entry < entries.size(); ++entry) {
        const QByteArrayView bytes = entries.utf8Field(entry, field);
        if (bytes.isEmpty())
            continue;
        const std::string_view view(bytes.data(), std::size_t(bytes.size()));
        auto found = rowOf.find(view);
        if (found == rowOf.end()) {
            // Views into the store stay valid: nothing changes it while the table is made.
            const QString name = QString::fromUtf8(bytes);
            found = rowOf.emplace(view, m_rows.size()).first;
            m_rows.append({name, {name}, {}, 0, false});
        }
        Row& row = m_rows[found->second];
        ++row.entries;
        row.days.insert(entries.dateKey(entry));
    }
    show();
}

void NameTable::show()
{
    QHash<QString, QList<qsizetype>> byLikeness;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        byLikeness[nameLikeness(m_rows[i].name)].append(i);
    m_shown.clear();
    m_shown.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        NameRow shown{row.name, row.entries, qsizetype(row.days.size()), row.listed, {}};
        for (const qsizetype other : byLikeness.value(nameLikeness(row.name)))
            if (other != i)
                shown.alike.append(m_rows[other].name);
        m_shown.append(shown);
    }
}

qsizetype NameTable::find(const QString& name) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].name == name)
            return i;
    return -1;
}

NameEditError NameTable::rename(qsizetype row, const QString& to)
{
    if (!valid(row))
        return NameEditError::NothingChosen;
    if (to.trimmed().isEmpty())
        return NameEditError::Empty;
    if (m_rows[row].name == to)
        return NameEditError::SameName;
    if (find(to) >= 0)
        return NameEditError::Exists;
    m_rows[row].name = to;
    show();
    return NameEditError::None;
}

NameEditError NameTable::merge(QList<qsizetype> rows, const QString& into)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty() || !valid(rows.constFirst()) || !valid(rows.constLast()))
        return NameEditError::NothingChosen;
    if (into.trimmed().isEmpty())
        return NameEditError::Empty;
    qsizetype keeper = find(into);
    if (keeper >= 0 && rows.size() == 1 && rows.constFirst() == keeper)
        return NameEditError::SameName;
    if (keeper < 0)
        keeper = rows.constFirst();
    else if (!rows.contains(keeper))
        rows.insert(std::lower_bound(rows.begin(), rows.end(), keeper), keeper);

    Row merged = m_rows[keeper];
    merged.name = into;
    qsizetype place = -1; // where the first listed row of them stood
    for (const qsizetype i : std::as_const(rows)) {
        if (m_rows[i].listed && place < 0)
            place = i;
        if (i == keeper)
            continue;
        merged.origins += m_rows[i].origins;
        merged.days.unite(m_rows[i].days);
        merged.entries += m_rows[i].entries;
        merged.listed = merged.listed || m_rows[i].listed;
    }
    if (place < 0)
        place = keeper;
    m_rows[place] = std::move(merged);
    for (qsizetype k = rows.size() - 1; k >= 0; --k)
        if (rows[k] != place)
            m_rows.removeAt(rows[k]);
    show();
    return NameEditError::None;
}

NameEditError NameTable::remove(qsizetype row)
{
    if (!valid(row))
        return NameEditError::NothingChosen;
    if (m_rows[row].entries > 0)
        return NameEditError::StillUsed;
    m_rows.removeAt(row);
    show();
    return NameEditError::None;
}

NameEditError NameTable::move(qsizetype row, int step)
{
    if (!valid(row) || (step != -1 && step != 1))
        return NameEditError::NothingChosen;
    if (!m_rows[row].listed)
        return NameEditError::NotListed;
    const qsizetype other = row + step;
    if (!valid(other) || !m_rows[other].listed) // the listed rows come first
        return NameEditError::AtEdge;
    m_rows.swapItemsAt(row, other);
    show();
    return NameEditError::None;
}

QStringList NameTable::list() const
{
    QStringList names;
    for (const Row& row : m_rows)
        if (row.listed)
            names.append(row.name);
    return names;
}

QHash<QString, QString> NameTable::renames() const
{
    QHash<QString, QString> changes;
    for (const Row& row : m_rows)
        for (const QString& origin : row.origins)
            if (origin != row.name)
                changes.insert(origin, row.name);
    return changes;
}

namespace {

// The utf-8 of each name to change with the name it becomes: few, so looked through in turn.
using ByteRenames = std::vector<std::pair<QByteArray, QString>>;

ByteRenames byBytes(const QHash<QString, QString>& renames)
{
    ByteRenames out;
    for (auto it = renames.cbegin(); it != renames.cend(); ++it)
        if (it.key() != it.value())
            out.emplace_back(it.key().toUtf8(), it.value());
    return out;
}

const QString* renamed(const ByteRenames& renames, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    for (const auto& [from, to] : renames)
        if (bytes == from)
            return &to;
    return nullptr;
}

} // namespace

NameRewrite plannedRenames(const LedgerStore& entries, const QHash<QString, QString>& shops,
                           const QHash<QString, QString>& models)
{
    const ByteRenames shopBytes = byBytes(shops);
    const ByteRenames modelBytes = byBytes(models);
    NameRewrite rewrite;
    if (shopBytes.empty() && modelBytes.empty())
        return rewrite;
    for (qsizetype row = 0; row < entries.size(); ++row) {
        const QString* shop = renamed(shopBytes, entries.utf8Field(row, Tenmei));
        const QString* model = renamed(modelBytes, entries.utf8Field(row, Kishu));
        if (!shop && !model)
            continue;
        PlayRecord record = entries.record(row);
        rewrite.rows.append(row);
        rewrite.before.append(record);
        if (shop)
            record.field(Tenmei) = *shop;
        if (model)
            record.field(Kishu) = *model;
        rewrite.after.append(std::move(record));
    }
    return rewrite;
}

void applyRenames(Ledger& ledger, const NameRewrite& rewrite)
{
    for (qsizetype i = rewrite.rows.size() - 1; i >= 0; --i)
        ledger.removeAt(rewrite.rows[i]);
    for (qsizetype i = 0; i < rewrite.rows.size(); ++i)
        ledger.insertAt(rewrite.rows[i], rewrite.after[i]);
}

QList<FieldRewrite> plannedFieldRewrites(const LedgerStore& entries,
                                         const QHash<QString, QString>& shops,
                                         const QHash<QString, QString>& models)
{
    QList<FieldRewrite> rewrites;
    for (const auto& [field, renames] :
         {std::pair{int(Tenmei), &shops}, std::pair{int(Kishu), &models}}) {
        const ByteRenames bytes = byBytes(*renames);
        if (bytes.empty())
            continue;
        // names: the texts before, in the order of `bytes`, then the distinct texts after.
        FieldRewrite rewrite;
        rewrite.field = field;
        std::vector<qint32> after(bytes.size());
        QHash<QString, qint32> afterNumber;
        for (const auto& [from, to] : bytes)
            rewrite.names.append(QString::fromUtf8(from));
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            auto it = afterNumber.constFind(bytes[k].second);
            if (it == afterNumber.cend()) {
                it = afterNumber.insert(bytes[k].second, qint32(rewrite.names.size()));
                rewrite.names.append(bytes[k].second);
            }
            after[k] = *it;
        }
        const auto renameOf = [&](QByteArrayView text) {
            if (!text.isEmpty())
                for (std::size_t k = 0; k < bytes.size(); ++k)
                    if (text == bytes[k].first)
                        return qint32(k);
            return qint32(-1);
        };
        // The names kept beside each block of texts are looked at, not the entries' texts:
        // per block, which of its names is renamed to what (few names, few blocks), and an
        // entry whose name the block does not keep is read from its texts.
        const int which = field == Tenmei ? 0 : 1;
        const auto internals = LedgerStoreInternals::of(entries);
        constexpr std::size_t PerBlock = 256;
        constexpr qint32 ReadText = -2;
        std::vector<qint32> renamedNames(internals.textBlocks() * PerBlock, -1);
        for (std::size_t chunk = 0; chunk < internals.textBlocks(); ++chunk) {
            qint32* const names = renamedNames.data() + chunk * PerBlock;
            const std::size_t kept = internals.keptNames(quint32(chunk), which);
            for (std::size_t n = 0; n < kept; ++n)
                names[n] = renameOf(internals.keptName(quint32(chunk), which, quint8(n)));
            names[LedgerStoreInternals::NoName] = ReadText;
        }
        // Every entry is looked at, and about one in ten is renamed at random: each is written
        // down and counted only when renamed, without a branch to guess wrong.
        // (Not set to zeros first: only the renamed rows' places are ever written.)
        const auto room = std::size_t(entries.size()) + 1;
        const std::unique_ptr<qsizetype[]> found(new qsizetype[room]);
        const std::unique_ptr<qint32[]> foundAs(new qint32[room]);
        std::size_t count = 0;
        qsizetype row = 0;
        for (const LedgerSlots::ConstSpan& span : internals.readSpans()) {
            for (qsizetype i = 0; i < span.size; ++i, ++row) {
                const LedgerSlot& slot = span.slots[i];
                qint32 k = renamedNames[slot.chunk * PerBlock + slot.names[which]];
                if (k == ReadText) [[unlikely]]
                    k = renameOf(entries.utf8Field(row, field));
                found[count] = row;
                foundAs[count] = k;
                count += k >= 0;
            }
        }
        rewrite.rows = QList<qsizetype>(found.get(), found.get() + count);
        rewrite.before = QList<qint32>(foundAs.get(), foundAs.get() + count);
        rewrite.after.resize(qsizetype(count));
        for (std::size_t j = 0; j < count; ++j)
            rewrite.after[qsizetype(j)] = after[std::size_t(foundAs[j])];
        if (!rewrite.isEmpty())
            rewrites.append(std::move(rewrite));
    }
    return rewrites;
}

} // namespace rokutama
