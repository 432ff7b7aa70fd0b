#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace rokutama::bench {

// Makes realistic data files of any size, byte for byte as the program writes them: code page
// 932, every item quoted, CR LF. Dates run in ascending order over one year (several entries
// a day once there are more entries than days); shops and models come from a few dozen names
// with half-width katakana and characters that code page 932 holds differently from strict
// Shift_JIS; amounts go in steps of 500 or 1000; a good share of the exchanges are "0"; some
// memos hold commas and line breaks; syusi is the plain balance and ruikei the running total
// in the "#,#" form. The same seed always gives the same bytes.
class DiaryGenerator {
public:
    static constexpr int Year = 2023;

    explicit DiaryGenerator(quint64 seed = 0x526f6b7554616d61ull);

    // The whole data file of `entries` entries.
    QByteArray dataFile(qsizetype entries);
    bool writeDataFile(const QString& path, qsizetype entries);

    // A name-list file naming `dataFilePath`, with every shop and model of the generator.
    QByteArray paraFile(const QString& dataFilePath) const;
    bool writeParaFile(const QString& path, const QString& dataFilePath) const;

    static QStringList shops();
    static QStringList models();
    static QStringList memos();

    // The running total in the "#,#" form, as the totals write it ("" for 0).
    static QByteArray grouped(qint64 n);

private:
    quint64 next();
    int below(int bound) { return static_cast<int>(next() % static_cast<quint64>(bound)); }
    void appendEntry(QByteArray& out, const QByteArray& date);

    quint64 m_state;
    qint64 m_ruikei = 0;
    std::vector<QByteArray> m_shops, m_models, m_memos;
    std::array<QByteArray, 365> m_dates;
};

} // namespace rokutama::bench
