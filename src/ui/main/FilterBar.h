#pragma once

#include "ledger/EntryFilter.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace rokutama {

class FilteredLineEdit;
class Prompts;

// The bar of 絞り込み above the lists: a text matched against the shops, models and memos, and a
// range of days typed as the date box takes them (yy/mm/dd). It says what it cannot use (a date
// it cannot read, a range that ends before it starts). Esc in it, or 解除, asks to close it.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(Prompts& prompts, QWidget* parent = nullptr);

    // The filter the boxes give, with the problem the bar shows.
    EntryFilter::Typed typed() const;
    // Empties the boxes (without telling).
    void clear();
    // The focus to the text, all of it selected.
    void focusText();

    FilteredLineEdit* text() const { return m_text; }
    FilteredLineEdit* from() const { return m_from; }
    FilteredLineEdit* to() const { return m_to; }
    QLabel* problem() const { return m_problem; }

Q_SIGNALS:
    void changed();
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showProblem();

    FilteredLineEdit* m_text;
    FilteredLineEdit* m_from;
    FilteredLineEdit* m_to;
    QLabel* m_problem;
    QToolButton* m_close;
};

} // namespace rokutama
