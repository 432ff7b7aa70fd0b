#include "TabStrip.h"

#include "ui/ProgramStyle.h"
#include "ui/WindowPlacement.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace rokutama {

using namespace Qt::StringLiterals;

namespace {

// Narrow tabs, so that all thirteen fit in the strip at the window's start size. Over a plain
// style (newPlainStyle): over the desktop's proxy, the tabs would be sized with this spacing
// and their captions drawn with the wider one, cut ("\L", ".月").
class CompactTabs : public QProxyStyle {
public:
    explicit CompactTabs(QStyle* base) : QProxyStyle(base) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return 10;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

TabStrip::TabStrip(QWidget* parent) : QWidget(parent), m_bar(new QTabBar(this))
{
    auto* style = new CompactTabs(newPlainStyle(m_bar->style()));
    style->setParent(m_bar);
    m_bar->setStyle(style);
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    m_bar->setUsesScrollButtons(true);
    m_bar->setAccessibleName(u"一覧の切り替え"_s);
    // The tabs are added without captions: QTabBar lays all its tabs out again on every tab
    // added, measuring each caption, and the captions are measured once when they are set.
    for (int index = 0; index < 13; ++index)
        m_bar->addTab(QString());
    m_bar->setCurrentIndex(0);
    m_bar->setTabText(0, u"ALL"_s);
    m_bar->setTabData(0, u"tabALL"_s);
    m_bar->setAccessibleTabName(0, u"ALL（全件）"_s);
    for (int month = 1; month <= 12; ++month) {
        m_bar->setTabText(month, QString::number(month) + u"月 "_s);
        m_bar->setTabData(month, QString(u"Tab"_s + QString::number(month)));
        m_bar->setAccessibleTabName(month, QString::number(month) + u"月"_s);
    }
    // A click on the tab already selected selects it again; a click on another tab and the
    // keyboard change the current tab.
    connect(m_bar, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index == m_bar->currentIndex())
            Q_EMIT tabSelected(index);
    });
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            Q_EMIT tabSelected(index);
    });
}

QString TabStrip::key(int index) const
{
    return m_bar->tabData(index).toString();
}

void TabStrip::resizeEvent(QResizeEvent*)
{
    m_bar->setGeometry(0, 0, width(), twips(TabRowHeight));
}

void TabStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = rect().adjusted(0, twips(TabRowHeight) - 2, 0, 0);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = m_bar->size();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

} // namespace rokutama
