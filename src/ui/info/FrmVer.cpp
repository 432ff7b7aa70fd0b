#include "FrmVer.h"

#include "ProgramIcon.h"
#include "ui/Fonts.h"
#include "ui/WindowPlacement.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace rokutama {

int FrmVer::s_titleRed = 0;

namespace {

const QColor yellow(255, 255, 0);
const QColor red(255, 0, 0);

} // namespace

FrmVer::FrmVer(QWidget* parent) : ProgramDialog(parent)
{
    setObjectName(u"FrmVer"_s);
    setWindowTitle(u"ﾊﾞｰｼﾞｮﾝ情報"_s);
    setWindowIcon(programIcon());
    setFixedSize(twips(4680), twips(2685));

    m_title = placeLabel(u"ロクタマ"_s, twipsRect(120, 360, 4455, 255), this, Qt::AlignCenter);
    m_title->setObjectName(u"LblTitle"_s);
    m_title->setFont(Fonts::msPGothic(12, true));
    m_title->setAutoFillBackground(true);
    QPalette black = m_title->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_title->setPalette(black);
    setTitleColour(yellow);

    QLabel* picture1 =
        placeLabel(QString(), twipsRect(360, 840, 495, 495), this, Qt::AlignLeft | Qt::AlignTop);
    picture1->setObjectName(u"Picture1"_s);
    picture1->setAccessibleName(u"ロクタマのアイコン"_s);
    picture1->setPixmap(programIcon().pixmap(32, 32));

    auto* label1 = new QLabel(u"ロクタマ  version 1.10"_s, this);
    label1->setObjectName(u"Label1"_s);
    label1->setFont(Fonts::msPGothic(12, true));
    label1->move(twips(1080), twips(960));
    label1->adjustSize();

    auto* label2 = new QLabel(u"製作：ロクタマ開発チーム"_s, this);
    label2->setObjectName(u"Label2"_s);
    label2->move(twips(1170), twips(1320));
    label2->adjustSize();

    auto* label3 = new QLabel(u"連絡先：ロクタマ開発チーム"_s, this);
    label3->setObjectName(u"Label3"_s);
    label3->setAlignment(Qt::AlignCenter);
    QRect contact = twipsRect(1320, 1680, 1815, 255);
    // A font wider than the one the place was made for widens it around its centre.
    const int needed = label3->sizeHint().width();
    if (needed > contact.width())
        contact.adjust(-(needed - contact.width() + 1) / 2, 0, (needed - contact.width() + 1) / 2,
                       0);
    label3->setGeometry(contact);

    m_okButton = placeButton(u"CmdOk"_s, u"OK"_s, twipsRect(1800, 2190, 1095, 375), this);
    m_okButton->setDefault(true);
    m_okButton->setFocus();
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setObjectName(u"Timer1"_s);
    m_blinkTimer->setInterval(1000);
    connect(m_blinkTimer, &QTimer::timeout, this, &FrmVer::blinkTitle);
    m_blinkTimer->start();
}

QColor FrmVer::titleColour() const
{
    return m_title->palette().color(QPalette::WindowText);
}

void FrmVer::setTitleColour(const QColor& colour)
{
    QPalette p = m_title->palette();
    p.setColor(QPalette::WindowText, colour);
    m_title->setPalette(p);
}

void FrmVer::blinkTitle()
{
    if (s_titleRed == 1) {
        s_titleRed = 0;
        setTitleColour(yellow);
    } else {
        s_titleRed = 1;
        setTitleColour(red);
    }
}

// Line1: a rule across the window in the system's window-background colour.
void FrmVer::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Base), 1));
    painter.drawLine(0, twips(2025), twips(4680), twips(2025));
}

} // namespace rokutama
