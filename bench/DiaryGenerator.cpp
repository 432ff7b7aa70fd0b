#include "DiaryGenerator.h"

#include <QDate>
#include <QFile>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace rokutama::bench {

namespace {

// Code page 932 bytes of a text; a text that it cannot hold is a mistake in the name pools.
QByteArray cp932(const QString& text)
{
    QStringEncoder encoder("windows-31j");
    QByteArray bytes = encoder.encode(text);
    if (!encoder.isValid() || encoder.hasError())
        qFatal("code page 932 cannot hold a generator text");
    return bytes;
}

std::vector<QByteArray> cp932(const QStringList& texts)
{
    std::vector<QByteArray> out;
    out.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts)
        out.push_back(cp932(text));
    return out;
}

void appendItem(QByteArray& out, QByteArrayView item, char after = ',')
{
    out += '"';
    out += item;
    out += '"';
    out += after;
}

// Keeps the running total of a million entries well inside 32 bits.
constexpr qint64 RuikeiBound = 20'000'000;

} // namespace

DiaryGenerator::DiaryGenerator(quint64 seed)
    : m_state(seed), m_shops(cp932(shops())), m_models(cp932(models())), m_memos(cp932(memos()))
{
    const QDate first(Year, 1, 1);
    for (std::size_t day = 0; day < m_dates.size(); ++day)
        m_dates[day] = first.addDays(static_cast<qint64>(day)).toString(u"yy/MM/dd"_s).toLatin1();
}

QStringList DiaryGenerator::shops()
{
    return {
        u"ﾏﾙﾊﾝ新宿東宝ﾋﾞﾙ店"_s, u"ｴｽﾊﾟｽ日拓①号館"_s, u"ダイナム＼駅前店"_s, u"ｷｺｰｶﾞｰﾃﾞﾝ～本店"_s,
        u"ｻﾝﾗｲｽﾞ高田馬場"_s,    u"パチンコ太陽"_s,   u"ｺﾞｰﾙﾄﾞﾗｯｼｭ②"_s,      u"楽園池袋店"_s,
        u"ﾋﾞｯｸﾞﾏｰﾁ∥駅南"_s,     u"ｱﾛｰ三郷"_s,        u"ニュー東京－本館"_s, u"ﾐﾘｵﾝ銀座"_s,
        u"ｼﾞｬﾝｼﾞｬﾝ横浜"_s,      u"ｸﾞﾗﾝﾄﾞ大阪③"_s,    u"やすだ新宿"_s,       u"ﾌﾟﾚｲﾗﾝﾄﾞｷｬｯｽﾙ"_s,
        u"キング観光￢"_s,      u"ｺﾝｺﾙﾄﾞ浜松"_s,     u"  朝日会館"_s,       u"髙島ﾎｰﾙ"_s,
        u"ｴｽﾊﾟｽ秋葉原"_s,       u"ﾀﾞｲﾅﾑ春日部"_s,    u"ﾗｲｵﾝ藤沢"_s,         u"ABC"_s};
}

QStringList DiaryGenerator::models()
{
    return {u"CR花の慶次～斬～"_s,
            u"CRぱちんこ必殺仕事人Ⅲ"_s,
            u"ｴｳﾞｧﾝｹﾞﾘｵﾝ①"_s,
            u"CR牙狼∥金色"_s,
            u"CRｽｰﾊﾟｰ海物語IN沖縄２"_s,
            u"北斗の拳－覇者"_s,
            u"CR大工の源さん"_s,
            u"ﾐﾄﾞﾙ＼甘ﾃﾞｼﾞ"_s,
            u"CRルパン三世Ⅱ"_s,
            u"ぱちんこAKB"_s,
            u"CR真・花の慶次"_s,
            u"CRF.ｺﾞｼﾞﾗ"_s,
            u"CRﾀｲﾑﾎﾞｶﾝ"_s,
            u"CR冬のソナタ"_s,
            u"ｷﾝｸﾞﾊﾟﾙｻｰ"_s,
            u"CR天元突破ｸﾞﾚﾝﾗｶﾞﾝ"_s,
            u"CRｱｸｴﾘｵﾝ㈱"_s,
            u"CR新世紀②"_s,
            u"ｼﾞｬｸﾞﾗｰ"_s,
            u"CR宇宙戦艦ﾔﾏﾄ"_s,
            u"CRうる星やつら"_s,
            u"CR黄門ちゃま"_s,
            u"CR慶次～漢～"_s,
            u"XYZ"_s};
}

QStringList DiaryGenerator::memos()
{
    return {u"朝一から"_s,
            u"回転率良し、粘った"_s,
            u"ﾊﾏﾘ,連ﾁｬﾝ,ﾊﾏﾘ"_s,
            u"前半ﾊﾏﾘ。\r\n後半連チャン、閉店まで"_s,
            u"確変3連、\r\n単発1回\r\n終了"_s,
            u"釘が締まっていた～"_s,
            u"ボーダー18回転/千円"_s,
            u"①番台が熱い"_s,
            u"　全角の空白から"_s,
            u"a, b\r\nc"_s};
}

QByteArray DiaryGenerator::grouped(qint64 n)
{
    if (n == 0)
        return {};
    const QByteArray digits = QByteArray::number(n < 0 ? -n : n);
    QByteArray out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (n < 0)
        out += '-';
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

quint64 DiaryGenerator::next()
{
    // splitmix64: the same numbers with every compiler and library.
    quint64 z = (m_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

void DiaryGenerator::appendEntry(QByteArray& out, const QByteArray& date)
{
    const qint64 toshi = below(4) == 0 ? 500 * (1 + below(40)) : 1000 * (1 + below(40));
    qint64 kokan = below(5) < 2 ? 0 : 500 * (1 + below(120));
    if (m_ruikei + kokan - toshi > RuikeiBound)
        kokan = 0;
    else if (m_ruikei + kokan - toshi < -RuikeiBound)
        kokan = toshi + 500 * (1 + below(40));
    const qint64 syusi = kokan - toshi;
    m_ruikei += syusi;

    appendItem(out, date);
    appendItem(out, m_shops[static_cast<std::size_t>(below(int(m_shops.size())))]);
    appendItem(out, QByteArray::number(toshi));
    appendItem(out, QByteArray::number(kokan));
    appendItem(out, QByteArray::number(syusi));
    appendItem(out, grouped(m_ruikei));
    appendItem(out, QByteArray::number(1 + below(999)));
    appendItem(out, m_models[static_cast<std::size_t>(below(int(m_models.size())))]);
    const int goodMachines = below(3) == 0 ? 1 + below(5) : 0;
    for (int i = 0; i < 5; ++i)
        appendItem(out, i < goodMachines ? QByteArray::number(1 + below(999)) : QByteArray());
    const bool withMemo = below(10) < 3;
    appendItem(out,
               withMemo ? m_memos[static_cast<std::size_t>(below(int(m_memos.size())))]
                        : QByteArray(),
               '\r');
    out += '\n';
}

QByteArray DiaryGenerator::dataFile(qsizetype entries)
{
    m_ruikei = 0;
    QByteArray out;
    out.reserve(64 + entries * 96);
    appendItem(out, cp932(u"ロクタマデータファイル"_s), '\r');
    out += '\n';
    const qsizetype days = qsizetype(m_dates.size());
    for (qsizetype i = 0; i < entries; ++i) {
        // Entry i falls on day i * days / entries: one a day up to a year, then several.
        const qsizetype day = entries <= days ? i : i * days / entries;
        appendEntry(out, m_dates[static_cast<std::size_t>(day)]);
    }
    return out;
}

QByteArray DiaryGenerator::paraFile(const QString& dataFilePath) const
{
    QByteArray out;
    const auto line = [&out](QByteArrayView item) {
        appendItem(out, item, '\r');
        out += '\n';
    };
    line(cp932(dataFilePath));
    line(cp932(u"店名ファイル"_s));
    for (const QByteArray& shop : m_shops)
        line(shop);
    line(cp932(u"機種ファイル"_s));
    for (const QByteArray& model : m_models)
        line(model);
    return out;
}

namespace {

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

bool DiaryGenerator::writeDataFile(const QString& path, qsizetype entries)
{
    return writeAll(path, dataFile(entries));
}

bool DiaryGenerator::writeParaFile(const QString& path, const QString& dataFilePath) const
{
    return writeAll(path, paraFile(dataFilePath));
}

} // namespace rokutama::bench
