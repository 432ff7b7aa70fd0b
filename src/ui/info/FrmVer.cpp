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

// A control's place in twips: left, top, width, height.
QRect tw(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

const QColor yellow(255, 255, 0);
const QColor red(255, 0, 0);

} // namespace

FrmVer::FrmVer(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"FrmVer"_s);
    setWindowTitle(u"ﾊﾞｰｼﾞｮﾝ情報"_s);
    setWindowIcon(programIcon());
    setFixedSize(twips(4680), twips(2685));

    LblTitle = new QLabel(u"ロクタマ"_s, this);
    LblTitle->setObjectName(u"LblTitle"_s);
    LblTitle->setGeometry(tw(120, 360, 4455, 255));
    LblTitle->setAlignment(Qt::AlignCenter);
    LblTitle->setFont(Fonts::msPGothic(12, true));
    LblTitle->setAutoFillBackground(true);
    QPalette black = LblTitle->palette();
    black.setColor(QPalette::Window, Qt::black);
    LblTitle->setPalette(black);
    setTitleColour(yellow);

    auto* picture1 = new QLabel(this);
    picture1->setObjectName(u"Picture1"_s);
    picture1->setGeometry(tw(360, 840, 495, 495));
    picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
    QRect contact = tw(1320, 1680, 1815, 255);
    // A font wider than the one the place was made for widens it around its centre.
    const int needed = label3->sizeHint().width();
    if (needed > contact.width())
        contact.adjust(-(needed - contact.width() + 1) / 2, 0, (needed - contact.width() + 1) / 2,
                       0);
    label3->setGeometry(contact);

    CmdOk = new QPushButton(u"OK"_s, this);
    CmdOk->setObjectName(u"CmdOk"_s);
    CmdOk->setGeometry(tw(1800, 2190, 1095, 375));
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

void FrmVer::showEvent(QShowEvent* event)
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    QDialog::showEvent(event);
}

void FrmVer::Form_Load()
{
    centreOnScreen(this);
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
