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

int FrmVer::blinkFlg = 0;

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

    LblTitle = placeLabel(u"ロクタマ"_s, twipsRect(120, 360, 4455, 255), this, Qt::AlignCenter);
    LblTitle->setObjectName(u"LblTitle"_s);
    LblTitle->setFont(Fonts::msPGothic(12, true));
    LblTitle->setAutoFillBackground(true);
    QPalette black = LblTitle->palette();
    black.setColor(QPalette::Window, Qt::black);
    LblTitle->setPalette(black);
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

    CmdOk = placeButton(u"CmdOk"_s, u"OK"_s, twipsRect(1800, 2190, 1095, 375), this);
    CmdOk->setDefault(true);
    CmdOk->setFocus();
    connect(CmdOk, &QPushButton::clicked, this, &FrmVer::CmdOK_Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &FrmVer::Timer1_Timer);
    Timer1->start();
}

QColor FrmVer::titleColour() const
{
    return LblTitle->palette().color(QPalette::WindowText);
}

void FrmVer::setTitleColour(const QColor& colour)
{
    QPalette p = LblTitle->palette();
    p.setColor(QPalette::WindowText, colour);
    LblTitle->setPalette(p);
}

void FrmVer::Timer1_Timer()
{
    if (blinkFlg == 1) {
        blinkFlg = 0;
        setTitleColour(yellow);
    } else {
        blinkFlg = 1;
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

void FrmVer::CmdOK_Click()
{
    accept();
}

} // namespace rokutama
