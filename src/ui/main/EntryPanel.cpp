#include "EntryPanel.h"

#include "MemoBox.h"
#include "ui/FilteredLineEdit.h"
#include "ui/Ink.h"
#include "ui/KeptBytes.h"
#include "ui/Prompts.h"
#include "ui/WindowPlacement.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>

#include <algorithm>

namespace rokutama {

using namespace Qt::StringLiterals;

EntryPanel::EntryPanel(Prompts& prompts, QWidget* parent) : QWidget(parent), m_prompts(prompts)
{
    QLabel* caption = addLabel(u"年月日"_s, 0, 600, 855, 255);
    // The date is typed as digits and "/", the investment as digits: no input method there.
    m_dateBox = addBox(u"年月日"_s, 15, 840, 855, 300, true, FilteredLineEdit::digitOrSlash);
    m_dateBox->setTypedLimit(8);
    caption->setBuddy(m_dateBox);
    m_weekdayLabel = new QLabel(this);
    m_weekdayLabel->setAccessibleName(u"曜日"_s);
    m_weekdayLabel->move(twips(900), twips(900 - PanelTop));
    m_weekdayLabel->resize(twips(60), twips(180));
    fitDateBox();
    caption = addLabel(u"投資"_s, 1200, 600, 975, 255);
    m_investmentBox = addBox(u"投資"_s, 1200, 840, 975, 300, true, FilteredLineEdit::digit);
    caption->setBuddy(m_investmentBox);
    caption = addLabel(u"交換"_s, 2280, 600, 975, 255);
    m_exchangeBox = addBox(u"交換"_s, 2280, 840, 975, 300, true);
    m_exchangeBox->setNarrowing(FilteredLineEdit::Narrowing::DigitsAndMinus);
    caption->setBuddy(m_exchangeBox);
    caption = addLabel(u"店　　名"_s, 3360, 600, 1770, 255);
    m_shopBox = addCombo(u"店名"_s, 3360, 840, 1815, 300);
    caption->setBuddy(m_shopBox);
    caption = addLabel(u"機　　種"_s, 5310, 615, 2115, 255);
    m_modelBox = addCombo(u"機種"_s, 5280, 840, 2175, 300);
    caption->setBuddy(m_modelBox);
    caption = addLabel(u"台番号"_s, 15, 1200, 735, 255);
    m_machineBox = addBox(u"台番号"_s, 15, 1440, 700, 270, false);
    caption->setBuddy(m_machineBox);
    caption = addLabel(u"当日の優良台"_s, 840, 1200, 2895, 255);
    const int yuryoLeft[5] = {840, 1455, 2040, 2640, 3240};
    for (int i = 0; i < 5; ++i)
        m_goodMachineBoxes[static_cast<std::size_t>(i)] =
            addBox(u"当日の優良台 %1"_s.arg(i + 1), yuryoLeft[i], 1440, 495, 270, false);
    caption->setBuddy(m_goodMachineBoxes[0]);
    caption = addLabel(u"メ　　モ"_s, 5040, 1200, 1095, 255);
    m_memoBox = new MemoBox(prompts, this);
    m_memoBox->setAccessibleName(u"メモ"_s);
    m_memoBox->setTabChangesFocus(true);
    m_memoBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memoBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memoBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memoBox->document()->setDocumentMargin(1);
    m_memoBox->installEventFilter(this);
    place(m_memoBox, 3840, 1440, 3615, 270);
    caption->setBuddy(m_memoBox);
    m_registerButton = new QPushButton(u"登録"_s, this);
    m_registerButton->setAccessibleName(u"登録"_s);
    m_registerButton->setDefault(true);
    place(m_registerButton, 7560, 855, 930, 375);
    m_cancelButton = new QPushButton(u"ｷｬﾝｾﾙ"_s, this);
    m_cancelButton->setAccessibleName(u"ｷｬﾝｾﾙ"_s);
    place(m_cancelButton, 7560, 1320, 930, 375);

    for (FilteredLineEdit* box : {m_dateBox, m_investmentBox}) {
        box->setAttribute(Qt::WA_InputMethodEnabled, false);
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        box->setNarrowing(FilteredLineEdit::Narrowing::Digits);
    }

    const QList<QWidget*> order = {m_dateBox,
                                   m_investmentBox,
                                   m_exchangeBox,
                                   m_shopBox,
                                   m_modelBox,
                                   m_machineBox,
                                   m_goodMachineBoxes[0],
                                   m_goodMachineBoxes[1],
                                   m_goodMachineBoxes[2],
                                   m_goodMachineBoxes[3],
                                   m_goodMachineBoxes[4],
                                   m_memoBox,
                                   m_registerButton,
                                   m_cancelButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Every one-line box, the combo boxes' own included.
    // clang-format off
    QLineEdit* const lineBoxes[] = {m_dateBox, m_investmentBox, m_exchangeBox, m_machineBox,
                                    m_goodMachineBoxes[0], m_goodMachineBoxes[1],
                                    m_goodMachineBoxes[2], m_goodMachineBoxes[3],
                                    m_goodMachineBoxes[4], m_shopBox->lineEdit(),
                                    m_modelBox->lineEdit()};
    // clang-format on
    // Enter in any box presses 登録, the panel's default button.
    for (QLineEdit* box : lineBoxes)
        connect(box, &QLineEdit::returnPressed, this, &EntryPanel::registerRequested);
    connect(m_registerButton, &QPushButton::clicked, this, &EntryPanel::registerRequested);
    connect(m_cancelButton, &QPushButton::clicked, this, &EntryPanel::cancelRequested);
    // As in any dialog, Enter presses the button that has the focus.
    m_registerButton->installEventFilter(this);
    m_cancelButton->installEventFilter(this);
    connect(m_dateBox, &QLineEdit::textChanged, this, &EntryPanel::dateChanged);
    // The undo and redo keys in every box (the memo's filter is installed above).
    for (QLineEdit* box : lineBoxes)
        box->installEventFilter(this);

    resize(twips(PanelWidth), twips(PanelBottom - PanelTop));
}

// The width a line edit gives its text, in pixels: inside its frame and text margins, less
// the two pixels that QLineEdit keeps free at each end.
static int textRoom(const QLineEdit* box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    return contents.marginsRemoved(box->textMargins()).width() - 4;
}

// The date box holds the widest date of eight characters in the font that the panel gets (VL
// PGothic's digits are wider than ＭＳ Ｐゴシック's); where it cannot, it grows to the right and
// the weekday beside it moves with it, short of the investment's column.
void EntryPanel::fitDateBox()
{
    const QFontMetrics metrics(m_dateBox->font());
    int widest = 0;
    for (char16_t c = u'0'; c <= u'9'; ++c) {
        const QString two(2, QChar(c));
        widest = std::max(widest, metrics.horizontalAdvance(two + u'/' + two + u'/' + two));
    }
    const int extra = widest - textRoom(m_dateBox);
    if (extra <= 0)
        return;
    m_dateBox->resize(m_dateBox->width() + extra, m_dateBox->height());
    m_weekdayLabel->move(m_weekdayLabel->x() + extra, m_weekdayLabel->y());
}

void EntryPanel::place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsRect(left, top - PanelTop, width, height));
}

QLabel* EntryPanel::addLabel(const QString& text, int left, int top, int width, int height)
{
    auto* label = new QLabel(text, this);
    label->setAccessibleName(text);
    // Centred upright too: a font whose characters reach above its ascent keeps them whole.
    label->setAlignment(Qt::AlignCenter);
    place(label, left, top, width, height);
    return label;
}

FilteredLineEdit* EntryPanel::addBox(const QString& name, int left, int top, int width, int height,
                                     bool rightAligned, bool (*admits)(QChar))
{
    auto* box = new FilteredLineEdit(m_prompts, admits, this);
    box->setAccessibleName(name);
    if (rightAligned)
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setTextMargins(0, 0, 0, 0);
    place(box, left, top, width, height);
    return box;
}

QComboBox* EntryPanel::addCombo(const QString& name, int left, int top, int width, int height)
{
    auto* combo = new QComboBox(this);
    combo->setAccessibleName(name);
    // Editable through its own line edit: setEditable() would also build the drop-down list,
    // which Qt otherwise builds when the list is first opened.
    auto* box = new FilteredLineEdit(m_prompts, nullptr, combo);
    box->setAccessibleName(name);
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

FilteredLineEdit* EntryPanel::editOf(const QComboBox* combo)
{
    return static_cast<FilteredLineEdit*>(combo->lineEdit());
}

PanelTexts EntryPanel::texts() const
{
    PanelTexts t;
    t.ymd = m_dateBox->wholeText();
    t.tenmei = editOf(m_shopBox)->wholeText();
    t.toshi = m_investmentBox->wholeText();
    t.kokan = m_exchangeBox->wholeText();
    t.daiban = m_machineBox->wholeText();
    t.kishu = editOf(m_modelBox)->wholeText();
    for (std::size_t i = 0; i < 5; ++i)
        t.yuryo[i] = m_goodMachineBoxes[i]->wholeText();
    // A line break of the memo is stored as CR LF, as the data files have always held it.
    t.memo = m_memoBox->wholeText().replace(u'\n', u"\r\n"_s);
    return t;
}

QWidget* EntryPanel::boxOf(int field) const
{
    switch (field) {
    case Ymd:
        return m_dateBox;
    case Tenmei:
        return m_shopBox;
    case Toshi:
        return m_investmentBox;
    case Kokan:
        return m_exchangeBox;
    case Daiban:
        return m_machineBox;
    case Kishu:
        return m_modelBox;
    case Memo:
        return m_memoBox;
    default:
        break;
    }
    if (field >= Yuryo1 && field <= Yuryo5)
        return m_goodMachineBoxes[static_cast<std::size_t>(field - Yuryo1)];
    return nullptr;
}

// The texts go in whole and unfiltered; a very long one is shown by its start only.
void EntryPanel::showRecord(const PlayRecord& record)
{
    // Bytes of the file that are no character are shown, not kept, here: the window keeps the
    // entry as it was and puts them back when a box is left as shown.
    auto shown = [&record](int field) { return withKeptBytesShown(record.field(field)); };
    m_dateBox->setWholeText(shown(Ymd));
    editOf(m_shopBox)->setWholeText(shown(Tenmei));
    m_investmentBox->setWholeText(shown(Toshi));
    m_exchangeBox->setWholeText(shown(Kokan));
    editOf(m_modelBox)->setWholeText(shown(Kishu));
    m_machineBox->setWholeText(shown(Daiban));
    for (int i = 0; i < 5; ++i)
        m_goodMachineBoxes[static_cast<std::size_t>(i)]->setWholeText(shown(Yuryo1 + i));
    QString memo = shown(Memo);
    if (memo.contains(u'\r')) // a look that costs little even through a memo of many MiB
        memo.replace(u"\r\n"_s, u"\n"_s);
    m_memoBox->setWholeText(memo);
}

void EntryPanel::clearBoxes()
{
    for (FilteredLineEdit* box :
         {m_dateBox, m_investmentBox, m_exchangeBox, m_goodMachineBoxes[0], m_goodMachineBoxes[1],
          m_goodMachineBoxes[2], m_goodMachineBoxes[3], m_goodMachineBoxes[4], m_machineBox})
        box->setWholeText(QString());
    m_memoBox->setWholeText(QString());
}

void EntryPanel::clearCombos()
{
    for (QComboBox* combo : {m_shopBox, m_modelBox}) {
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
    }
}

QString EntryPanel::dateText() const
{
    return m_dateBox->text();
}

void EntryPanel::proposeDate(const QString& date)
{
    m_dateBox->setText(date);
    m_dateBox->setFocus();
    m_dateBox->selectAll();
}

void EntryPanel::setExchangeText(const QString& text)
{
    m_exchangeBox->setText(text);
}

void EntryPanel::focusField(int field)
{
    boxOf(field)->setFocus();
}

static void refill(QComboBox* combo, const QStringList& names)
{
    // The text being typed stays.
    const QString typed = combo->lineEdit() ? combo->lineEdit()->text() : QString();
    combo->clear();
    combo->addItems(names);
    if (combo->lineEdit())
        combo->lineEdit()->setText(typed);
}

void EntryPanel::setNameLists(const QStringList& shops, const QStringList& models)
{
    refill(m_shopBox, shops);
    refill(m_modelBox, models);
}

void EntryPanel::addShop(const QString& shop)
{
    m_shopBox->addItem(shop);
}

void EntryPanel::addModel(const QString& model)
{
    m_modelBox->addItem(model);
}

void EntryPanel::showWeekday(const QString& kanji, const QColor& colour)
{
    m_weekdayColour = colour;
    colourWeekday();
    m_weekdayLabel->setText(kanji);
    m_weekdayLabel->setAccessibleName(u"曜日 "_s + kanji);
    m_weekdayLabel->adjustSize();
}

// The weekday's colour in the date box and the indicator, each in the nearest shade that reads
// on its background; black, the colour of the other days, is the palette's own text colour.
void EntryPanel::colourWeekday()
{
    if (!m_weekdayColour.isValid())
        return;
    const bool plain = m_weekdayColour == Qt::black;
    QPalette datePalette = m_dateBox->palette();
    datePalette.setColor(QPalette::Text,
                         plain
                             ? palette().color(QPalette::Text)
                             : Ink::readableOn(m_weekdayColour, datePalette.color(QPalette::Base)));
    m_dateBox->setPalette(datePalette);
    QPalette labelPalette = m_weekdayLabel->palette();
    labelPalette.setColor(
        QPalette::WindowText,
        plain ? palette().color(QPalette::WindowText)
              : Ink::readableOn(m_weekdayColour, labelPalette.color(QPalette::Window)));
    m_weekdayLabel->setPalette(labelPalette);
}

void EntryPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A desktop that turns dark: the shades are picked anew for its palette.
    if (event->type() == QEvent::PaletteChange)
        colourWeekday();
}

QWidget* EntryPanel::lastInTabOrder() const
{
    return m_cancelButton;
}

namespace {

enum class HistoryKey { None, Undo, Redo };

// Ctrl+Z undoes; Ctrl+Y and Ctrl+Shift+Z redo, whichever of them the desktop's own bindings
// name.
HistoryKey historyKey(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Z && modifiers == Qt::ControlModifier)
        return HistoryKey::Undo;
    if ((key->key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
        (key->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)))
        return HistoryKey::Redo;
    return HistoryKey::None;
}

} // namespace

// A box that has typing to undo (or redo) undoes it; one that has none hands the key to the
// diary, so that Ctrl+Z right after 登録, a modification or 削除 undoes that change though the
// focus is back in the date box. The box claims the keys either way, so that the menu's
// shortcut never undoes the diary past typing that is still to be undone.
bool EntryPanel::takeHistoryKey(QObject* box, QKeyEvent* key)
{
    const HistoryKey which = historyKey(key);
    if (which == HistoryKey::None)
        return false;
    if (key->type() == QEvent::ShortcutOverride) {
        key->accept();
        return true;
    }
    const bool undo = which == HistoryKey::Undo;
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        if (undo ? line->isUndoAvailable() : line->isRedoAvailable()) {
            undo ? line->undo() : line->redo();
            return true;
        }
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(box)) {
        QTextDocument* document = memo->document();
        if (undo ? document->isUndoAvailable() : document->isRedoAvailable()) {
            undo ? memo->undo() : memo->redo();
            return true;
        }
    }
    if (undo)
        Q_EMIT undoRequested();
    else
        Q_EMIT redoRequested();
    return true;
}

bool EntryPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && watched != m_registerButton &&
        watched != m_cancelButton)
        return takeHistoryKey(watched, static_cast<QKeyEvent*>(event)) ||
               QWidget::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched != m_registerButton && watched != m_cancelButton && takeHistoryKey(watched, key))
        return true;
    if (watched == m_memoBox && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // Ctrl+Enter breaks the line; Enter alone presses 登録.
        if (key->modifiers() & Qt::ControlModifier)
            m_memoBox->insertAsTyped(u"\n"_s);
        else
            Q_EMIT registerRequested();
        return true;
    }
    if ((watched == m_registerButton || watched == m_cancelButton) &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        static_cast<QPushButton*>(watched)->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rokutama
