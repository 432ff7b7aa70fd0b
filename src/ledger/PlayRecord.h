#pragma once

#include <QString>

#include <array>

namespace rokutama {

// The fourteen fields of a diary entry, in the order of the list columns and of a data-file record.
//
// One field goes by several names; this is where they meet:
//
//   field     the program's notes  entry panel box        list column   meaning
//   Ymd       ymd                  txtymd                 "年月日 "     date, yy/mm/dd as typed
//   Tenmei    tenmei               CmbTenmei (店名)       "店名"        shop
//   Toshi     toshi                txtgk (投資)           "投資"        yen invested
//   Kokan     kokan                TxtKokan (交換)        "交換"        yen exchanged; "0" if left
//   empty Syusi     syusi                (computed)             "収支"        kokan - toshi,
//   written once Ruikei    ruikei               (computed)             "累計"        running total,
//   "#,#", rewritten Daiban    daiban               TxtNo (台番号)         "台番号"      machine
//   played Kishu     kishu                CmbKishu (機種)        "機種"        machine model
//   Yuryo1-5  yuryo1 ... yuryo5    TxtNo1 ... TxtNo5      "優良台１"…   good machines of the day
//                                  (当日の優良台)
//   Memo      memo                 TxtMemo (メモ)         "メモ"        free text, may hold line
//   breaks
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
