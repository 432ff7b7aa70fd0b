#include "FrmSyukei1.h"

#include "ToolLabels.h"
#include "ledger/BestTen.h"
#include "ui/Fonts.h"
#include "ui/WindowPlacement.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

constexpr Qt::Alignment centred = Qt::AlignCenter;

// A balance label: right-aligned, and it sizes itself to its text with its right edge fixed
// at left + 60 twips, so a longer balance grows to the left.
QLabel* balanceLabel(const QString& name, int left, int top, QWidget* parent)
{
    QLabel* l = placeLabel(QString(), twipsRect(left, top, 60, 195), parent,
                           Qt::AlignRight | Qt::AlignVCenter);
    l->setObjectName(name);
    return l;
}

} // namespace

FrmSyukei1::FrmSyukei1(const LedgerStore& entries, const QStringList& shops,
                       const QStringList& models, QWidget* parent)
    : ProgramDialog(parent), m_entries(entries), m_shops(shops), m_models(models)
{
    setObjectName(u"FrmSyukei1"_s);
    setWindowTitle(u"集計"_s);
    setFixedSize(twips(8130), twips(5535));
    setFont(Fonts::msPGothic(9.75));
    const QFont titleFont = Fonts::msPGothic(11.25, true);
    const QFont smallFont = Fonts::msPGothic(9);

    placeLabel(u"店別集計ベストテン"_s, twipsRect(840, 240, 2295, 255), this, centred)
        ->setFont(titleFont);
    placeLabel(u"店　　名"_s, twipsRect(720, 720, 1575, 255), this, centred)->setFont(smallFont);
    placeLabel(u"収　支"_s, twipsRect(2640, 720, 1095, 255), this, centred)->setFont(smallFont);
    placeLabel(u"機種別集計ベストテン"_s, twipsRect(4800, 240, 2295, 255), this, centred)
        ->setFont(titleFont);
    placeLabel(u"機種名"_s, twipsRect(4680, 720, 1695, 255), this, centred);
    placeLabel(u"収　支"_s, twipsRect(6600, 720, 1095, 255), this, centred);

    for (int r = 0; r < 10; ++r) {
        const int top = 1080 + 360 * r;
        const QString rankText = r < 9 ? u' ' + QString::number(r + 1) : u"10"_s;
        const auto i = static_cast<std::size_t>(r);
        const QString n = QString::number(r);

        placeLabel(rankText, twipsRect(360, top, 255, 255), this);
        m_shopNames[i] = placeLabel(QString(), twipsRect(720, top, 1575, 255), this);
        m_shopNames[i]->setObjectName(u"LblTen"_s + n);
        setSpokenCaption(m_shopNames[i], u"店別 %1位 店名"_s.arg(r + 1));
        m_shopNames[i]->setFont(smallFont);
        m_shopBalances[i] = balanceLabel(u"LblSyusi"_s + n, 3675, top, this);
        setSpokenCaption(m_shopBalances[i], u"店別 %1位 収支"_s.arg(r + 1));

        placeLabel(rankText, twipsRect(4320, top, 255, 255), this);
        m_modelNames[i] = placeLabel(QString(), twipsRect(4680, top, 1695, 255), this);
        m_modelNames[i]->setObjectName(u"LblKishu"_s + n);
        setSpokenCaption(m_modelNames[i], u"機種別 %1位 機種名"_s.arg(r + 1));
        m_modelBalances[i] = balanceLabel(u"LblKsyusi"_s + n, 7635, top, this);
        setSpokenCaption(m_modelBalances[i], u"機種別 %1位 収支"_s.arg(r + 1));
    }

    m_shopsButton =
        placeButton(u"CmdTenbetu"_s, u"店別集計"_s, twipsRect(240, 4920, 1335, 375), this);
    m_modelsButton =
        placeButton(u"CmdKishu"_s, u"機種別集計"_s, twipsRect(4200, 4920, 1335, 375), this);
    m_cancelButton =
        placeButton(u"CmdCancel"_s, u"閉じる"_s, twipsRect(6600, 4920, 1215, 375), this);

    nameByCaptions(this);

    setTabOrder(m_shopsButton, m_modelsButton);
    setTabOrder(m_modelsButton, m_cancelButton);
    m_shopsButton->setFocus();

    connect(m_shopsButton, &QPushButton::clicked, this, &FrmSyukei1::rankShops);
    connect(m_modelsButton, &QPushButton::clicked, this, &FrmSyukei1::rankModels);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmSyukei1::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    const auto line = [&](int x1, int y1, int x2, int y2) {
        painter.drawLine(twips(x1), twips(y1), twips(x2), twips(y2));
    };
    // Each grid: its outline, the rule under the heads, the rule after the rank and the rule
    // between name and balance.
    for (const int x0 : {240, 4200}) {
        const int x1 = x0 + 3600;
        line(x0, 600, x1, 600);
        line(x0, 4680, x1, 4680);
        line(x0, 600, x0, 4680);
        line(x1, 600, x1, 4680);
        line(x0, 960, x1, 960);
        line(x0 + 360, 600, x0 + 360, 4680);
        line(x0 + 2280, 600, x0 + 2280, 4680);
    }
}

void FrmSyukei1::rankShops()
{
    rank(m_shops, Tenmei, m_shopNames, m_shopBalances);
}

void FrmSyukei1::rankModels()
{
    rank(m_models, Kishu, m_modelNames, m_modelBalances);
}

// Ranks the names of the list and the diary's other names, and writes the rows the ranking
// returns; the rows below keep their texts.
void FrmSyukei1::rank(const QStringList& names, int field, const Column& nameLabels,
                      const Column& balanceLabels)
{
    const QList<RankRow> rows = bestTen(m_entries, namesToRank(m_entries, names, field), field);
    for (qsizetype r = 0; r < rows.size() && r < 10; ++r) {
        const auto i = static_cast<std::size_t>(r);
        showFitted(balanceLabels[i], rows[r].balance);
        showFitted(nameLabels[i], rows[r].name);
    }
}

} // namespace rokutama
