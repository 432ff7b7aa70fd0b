#include "CsvFile.h"

#include <unordered_map>

using namespace Qt::StringLiterals;

namespace rokutama::CsvFile {

QStringList captions()
{
    return {u"年月日"_s,   u"店名"_s,     u"投資"_s,     u"交換"_s,     u"収支"_s,
            u"累計"_s,     u"台番号"_s,   u"機種"_s,     u"優良台１"_s, u"優良台２"_s,
            u"優良台３"_s, u"優良台４"_s, u"優良台５"_s, u"メモ"_s,     u"日付(ISO)"_s};
}

std::vector<bool> alreadyIn(const LedgerStore& found, const LedgerStore& diary)
{
    auto keyOf = [](const LedgerStore& s, qsizetype row) {
        quint64 h = 1469598103934665603ull;
        const auto fields = s.utf8Fields(row);
        for (int f = 0; f < FieldCount; ++f) {
            if (f == Ruikei)
                continue;
            for (const char c : fields[size_t(f)])
                h = (h ^ uchar(c)) * 1099511628211ull;
            h = (h ^ 0xFFu) * 1099511628211ull;
        }
        return h;
    };
    auto same = [](const LedgerStore& a, qsizetype ra, const LedgerStore& b, qsizetype rb) {
        const auto fa = a.utf8Fields(ra);
        const auto fb = b.utf8Fields(rb);
        for (int f = 0; f < FieldCount; ++f)
            if (f != Ruikei && fa[size_t(f)] != fb[size_t(f)])
                return false;
        return true;
    };
    std::unordered_multimap<quint64, qsizetype> rows;
    rows.reserve(size_t(diary.size()));
    for (qsizetype row = 0; row < diary.size(); ++row)
        rows.emplace(keyOf(diary, row), row);
    std::vector<bool> result(size_t(found.size()), false);
    for (qsizetype row = 0; row < found.size(); ++row) {
        auto [it, end] = rows.equal_range(keyOf(found, row));
        for (; it != end; ++it) {
            if (same(found, row, diary, it->second)) {
                result[size_t(row)] = true;
                rows.erase(it); // each diary entry answers for one found entry
                break;
            }
        }
    }
    return result;
}

} // namespace rokutama::CsvFile
