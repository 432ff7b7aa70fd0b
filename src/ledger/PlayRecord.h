#pragma once

#include <QString>

#include <array>

namespace rokutama {

// The fourteen fields of a diary entry, in the order of the list columns and of a data-file record.
enum Field : int {
    Ymd = 0,
    Tenmei = 1,
    Toshi = 2,
    Kokan = 3,
    Syusi = 4,
    Ruikei = 5,
    Daiban = 6,
    Kishu = 7,
    Yuryo1 = 8,
    Yuryo2 = 9,
    Yuryo3 = 10,
    Yuryo4 = 11,
    Yuryo5 = 12,
    Memo = 13,
};
inline constexpr int FieldCount = 14;

// One diary entry as plain texts. This is the form in which an entry is handed in and out;
// the Ledger keeps its entries in a compact form of its own.
struct PlayRecord {
    std::array<QString, FieldCount> fields;

    const QString& field(int f) const { return fields[static_cast<std::size_t>(f)]; }
    QString& field(int f) { return fields[static_cast<std::size_t>(f)]; }
    bool operator==(const PlayRecord&) const = default;
};

} // namespace rokutama
