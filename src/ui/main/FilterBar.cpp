#include "FilterBar.h"

#include "ui/FilteredLineEdit.h"
#include "ui/WindowPlacement.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace rokutama {

using namespace Qt::StringLiterals;

FilterBar::FilterBar(Prompts& prompts, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4); // the bar fits the narrowest window with its longest problem told
    const auto caption = [&](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    m_text = new FilteredLineEdit(prompts, nullptr, this);
    m_text->setObjectName(u"TxtFilter"_s);
    m_text->setAccessibleName(u"絞り込む文字"_s);
    m_text->setToolTip(u"店名・機種・メモに含まれる文字（空白で区切ると、すべてを含むもの）"_s);
    m_text->setMinimumWidth(twips(900));
    // Dates as the date box takes them: digits and "/", full-width digits made ASCII.
    const auto dateBox = [&](const char* name, const QString& accessible) {
        auto* box = new FilteredLineEdit(prompts, FilteredLineEdit::digitOrSlash, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(accessible);
        box->setTypedLimit(10);
        box->setNarrowing(FilteredLineEdit::Narrowing::Digits);
        box->setPlaceholderText(u"yy/mm/dd"_s);
        box->setToolTip(u"年月日の欄と同じ形（例 24/03/01）。空けておくと限りません。"_s);
        box->setFixedWidth(std::max(
            twips(1000), box->fontMetrics().horizontalAdvance(u"2000/00/00"_s) + twips(150)));
        return box;
    };
    m_from = dateBox("TxtFilterFrom", u"期間の開始日"_s);
    m_to = dateBox("TxtFilterTo", u"期間の終了日"_s);
    m_problem = new QLabel(this);
    m_problem->setObjectName(u"LblFilterProblem"_s);
    m_close = new QToolButton(this);
    m_close->setText(u"解除"_s);
    m_close->setObjectName(u"CmdFilterClose"_s);
    m_close->setAccessibleName(u"絞り込みの解除"_s);

    row->addWidget(caption(u"絞り込み"_s, m_text));
    row->addWidget(m_text, 3);
    row->addWidget(caption(u"期間"_s, m_from));
    row->addWidget(m_from);
    row->addWidget(new QLabel(u"～"_s, this));
    row->addWidget(m_to);
    row->addWidget(m_problem, 1);
    row->addWidget(m_close);

    for (FilteredLineEdit* box : {m_text, m_from, m_to})
        connect(box, &QLineEdit::textChanged, this, [this] {
            showProblem();
            Q_EMIT changed();
        });
    connect(m_close, &QToolButton::clicked, this, &FilterBar::closeRequested);
}

EntryFilter::Typed FilterBar::typed() const
{
    return EntryFilter::fromTexts(m_text->wholeText(), m_from->text(), m_to->text());
}

void FilterBar::clear()
{
    for (FilteredLineEdit* box : {m_text, m_from, m_to}) {
        const QSignalBlocker quiet(box);
        box->setWholeText({});
    }
    showProblem();
}

void FilterBar::focusText()
{
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void FilterBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FilterBar::showProblem()
{
    m_problem->setText(EntryFilter::problemText(typed().problem));
}

} // namespace rokutama
