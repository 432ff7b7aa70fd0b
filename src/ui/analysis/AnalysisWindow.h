#pragma once

#include <QDialog>

namespace rokutama {

class Ledger;

// A window that shows figures of the open diary: not modal and a window of its own, so that
// the main window stays usable beside it; sizable; centred on its screen when it first shows;
// closed by Esc; shown again where it was last closed, in the size it had (each kind of window
// its own), where that still lies on a screen; deleted when it closes and when its owner goes.
// refresh() shows the diary as it now stands.
class AnalysisWindow : public QDialog {
    Q_OBJECT
public:
    AnalysisWindow(const Ledger& ledger, QWidget* owner);

    virtual void refresh() = 0;

protected:
    const Ledger& ledger() const { return m_ledger; }
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const Ledger& m_ledger;
    bool m_placed = false;
};

} // namespace rokutama
