#include "EntryPanel.h"

#include "ui/Prompts.h"
#include "ui/WindowPlacement.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace rokutama {

using namespace Qt::StringLiterals;

namespace {

bool allowedInDate(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'/';
}

bool allowedInAmount(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

EntryPanel::EntryPanel(Prompts& prompts, QWidget* parent) : QWidget(parent), m_prompts(prompts)
{
    addLabel(u"年月日"_s, 0, 600, 855, 255);
    txtymd = addBox(15, 840, 855, 300, true);
    txtymd->setMaxLength(8);
    LblYobi = new QLabel(this);
    LblYobi->move(twips(900), twips(900 - PanelTop));
    LblYobi->resize(twips(60), twips(180));
    addLabel(u"投資"_s, 1200, 600, 975, 255);
    txtgk = addBox(1200, 840, 975, 300, true);
    addLabel(u"交換"_s, 2280, 600, 975, 255);
    TxtKokan = addBox(2280, 840, 975, 300, true);
    addLabel(u"店　　名"_s, 3360, 600, 1770, 255);
    CmbTenmei = addCombo(u"店名"_s, 3360, 840, 1815, 300);
    addLabel(u"機　　種"_s, 5310, 615, 2115, 255);
    CmbKishu = addCombo(u"機種"_s, 5280, 840, 2175, 300);
    addLabel(u"台番号"_s, 15, 1200, 735, 255);
    TxtNo = addBox(15, 1440, 700, 270, false);
    addLabel(u"当日の優良台"_s, 840, 1200, 2895, 255);
    const int yuryoLeft[5] = {840, 1455, 2040, 2640, 3240};
    for (int i = 0; i < 5; ++i)
        TxtNoN[static_cast<std::size_t>(i)] = addBox(yuryoLeft[i], 1440, 495, 270, false);
    addLabel(u"メ　　モ"_s, 5040, 1200, 1095, 255);
    TxtMemo = new QPlainTextEdit(this);
    TxtMemo->setTabChangesFocus(true);
    TxtMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    TxtMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TxtMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TxtMemo->document()->setDocumentMargin(1);
    TxtMemo->installEventFilter(this);
    place(TxtMemo, 3840, 1440, 3615, 270);
    cmdadd = new QPushButton(u"登録"_s, this);
    cmdadd->setDefault(true);
    place(cmdadd, 7560, 855, 930, 375);
    CmdCancel = new QPushButton(u"ｷｬﾝｾﾙ"_s, this);
    place(CmdCancel, 7560, 1320, 930, 375);

    // The date and the investment are typed as digits only: no input method there.
    for (QLineEdit* box : {txtymd, txtgk}) {
        box->setAttribute(Qt::WA_InputMethodEnabled, false);
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        box->installEventFilter(this);
    }

    const QList<QWidget*> order = {txtymd,    txtgk,     TxtKokan,  CmbTenmei, CmbKishu,
                                   TxtNo,     TxtNoN[0], TxtNoN[1], TxtNoN[2], TxtNoN[3],
                                   TxtNoN[4], TxtMemo,   cmdadd,    CmdCancel};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Enter in any box presses 登録, the panel's default button.
    for (QLineEdit* box : {txtymd, txtgk, TxtKokan, TxtNo, TxtNoN[0], TxtNoN[1], TxtNoN[2],
                           TxtNoN[3], TxtNoN[4], CmbTenmei->lineEdit(), CmbKishu->lineEdit()})
        connect(box, &QLineEdit::returnPressed, this, &EntryPanel::registerRequested);
    connect(cmdadd, &QPushButton::clicked, this, &EntryPanel::registerRequested);
    connect(CmdCancel, &QPushButton::clicked, this, &EntryPanel::cancelRequested);
    // As in any dialog, Enter presses the button that has the focus.
    cmdadd->installEventFilter(this);
    CmdCancel->installEventFilter(this);
    connect(txtymd, &QLineEdit::textChanged, this, &EntryPanel::dateChanged);

    resize(twips(PanelWidth), twips(PanelBottom - PanelTop));
}

void EntryPanel::place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsRect(left, top - PanelTop, width, height));
}

QLabel* EntryPanel::addLabel(const QString& text, int left, int top, int width, int height)
{
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    place(label, left, top, width, height);
    return label;
}

QLineEdit* EntryPanel::addBox(int left, int top, int width, int height, bool rightAligned)
{
    auto* box = new QLineEdit(this);
    if (rightAligned)
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setTextMargins(0, 0, 0, 0);
    place(box, left, top, width, height);
    return box;
}

QComboBox* EntryPanel::addCombo(const QString& name, int left, int top, int width, int height)
{
    auto* combo = new QComboBox(this);
    // Editable through its own line edit: setEditable() would also build the drop-down list,
    // which Qt otherwise builds when the list is first opened.
    auto* box = new QLineEdit(combo);
    box->setPalette(combo->palette());
    combo->setLineEdit(box);
    combo->setInsertPolicy(QComboBox::NoInsert); // names are learned only by registration
    combo->setCompleter(nullptr);                // the text stays exactly as typed
    // An editable combo box never shows its placeholder, but having one keeps it from
    // choosing the first name when the list is filled: the box stays empty, and no name is
    // laid out that nobody sees.
    combo->setPlaceholderText(name);
    place(combo, left, top, width, height);
    return combo;
}

PanelTexts EntryPanel::texts() const
{
    PanelTexts t;
    t.ymd = txtymd->text();
    t.tenmei = CmbTenmei->currentText();
    t.toshi = txtgk->text();
    t.kokan = TxtKokan->text();
    t.daiban = TxtNo->text();
    t.kishu = CmbKishu->currentText();
    for (std::size_t i = 0; i < 5; ++i)
        t.yuryo[i] = TxtNoN[i]->text();
    // A line break of the memo is stored as CR LF, as the data files have always held it.
    t.memo = TxtMemo->toPlainText().replace(u'\n', u"\r\n"_s);
    return t;
}

QWidget* EntryPanel::boxOf(int field) const
{
    switch (field) {
    case Ymd:
        return txtymd;
    case Tenmei:
        return CmbTenmei;
    case Toshi:
        return txtgk;
    case Kokan:
        return TxtKokan;
    case Daiban:
        return TxtNo;
    case Kishu:
        return CmbKishu;
    case Memo:
        return TxtMemo;
    default:
        break;
    }
    if (field >= Yuryo1 && field <= Yuryo5)
        return TxtNoN[static_cast<std::size_t>(field - Yuryo1)];
    return nullptr;
}

void EntryPanel::showRecord(const PlayRecord& record)
{
    txtymd->setText(record.field(Ymd));
    CmbTenmei->setEditText(record.field(Tenmei));
    txtgk->setText(record.field(Toshi));
    TxtKokan->setText(record.field(Kokan));
    CmbKishu->setEditText(record.field(Kishu));
    TxtNo->setText(record.field(Daiban));
    for (int i = 0; i < 5; ++i)
        TxtNoN[static_cast<std::size_t>(i)]->setText(record.field(Yuryo1 + i));
    QString memo = record.field(Memo);
    TxtMemo->setPlainText(memo.replace(u"\r\n"_s, u"\n"_s));
}

void EntryPanel::clearBoxes()
{
    for (QLineEdit* box :
         {txtymd, txtgk, TxtKokan, TxtNoN[0], TxtNoN[1], TxtNoN[2], TxtNoN[3], TxtNoN[4], TxtNo})
        box->clear();
    TxtMemo->clear();
}

void EntryPanel::clearCombos()
{
    for (QComboBox* combo : {CmbTenmei, CmbKishu}) {
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
    }
}

void EntryPanel::showWeekday(const QString& kanji, const QColor& colour)
{
    QPalette datePalette = txtymd->palette();
    datePalette.setColor(QPalette::Text, colour);
    txtymd->setPalette(datePalette);
    LblYobi->setText(kanji);
    QPalette labelPalette = LblYobi->palette();
    labelPalette.setColor(QPalette::WindowText, colour);
    LblYobi->setPalette(labelPalette);
    LblYobi->adjustSize();
}

QWidget* EntryPanel::lastInTabOrder() const
{
    return CmdCancel;
}

bool EntryPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == TxtMemo && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // Ctrl+Enter breaks the line; Enter alone presses 登録.
        if (key->modifiers() & Qt::ControlModifier)
            TxtMemo->insertPlainText(u"\n"_s);
        else
            Q_EMIT registerRequested();
        return true;
    }
    if ((watched == cmdadd || watched == CmdCancel) &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        static_cast<QPushButton*>(watched)->click();
        return true;
    }
    if (watched == txtymd || watched == txtgk)
        return filterKey(watched, key->text());
    return QWidget::eventFilter(watched, event);
}

// Typed characters that the box does not take are discarded with a beep. Keys that type no
// character (editing, moving, Enter, shortcuts) pass.
bool EntryPanel::filterKey(QObject* watched, const QString& text)
{
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    const auto allowed = watched == txtymd ? allowedInDate : allowedInAmount;
    for (QChar c : text) {
        if (!allowed(c)) {
            m_prompts.beep();
            return true;
        }
    }
    return false;
}

} // namespace rokutama
