#pragma once

#include "MemoBox.h"
#include "ledger/PlayRecord.h"
#include "ledger/Registration.h"
#include "ui/FilteredLineEdit.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <array>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace rokutama {

class Prompts;

// The band of boxes and buttons in which one entry is typed. The panel's own top edge lies at
// client y = PanelTop (just below the toolbar); its controls are placed in client-area twips.
class EntryPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int PanelTop = 420; // twips: the toolbar's strip lies above the panel
    static constexpr int PanelWidth = 8490;
    static constexpr int PanelBottom = 1710;

    EntryPanel(Prompts& prompts, QWidget* parent = nullptr);

    // The boxes, the weekday shown beside the date and the buttons.
    FilteredLineEdit* dateBox() const { return m_dateBox; }
    QLabel* weekdayLabel() const { return m_weekdayLabel; }
    FilteredLineEdit* investmentBox() const { return m_investmentBox; }
    FilteredLineEdit* exchangeBox() const { return m_exchangeBox; }
    QComboBox* shopBox() const { return m_shopBox; }
    QComboBox* modelBox() const { return m_modelBox; }
    FilteredLineEdit* machineBox() const { return m_machineBox; }
    // The i-th (0 to 4) of the day's good machines.
    FilteredLineEdit* goodMachineBox(int i) const
    {
        return m_goodMachineBoxes[static_cast<std::size_t>(i)];
    }
    MemoBox* memoBox() const { return m_memoBox; }
    QPushButton* registerButton() const { return m_registerButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // What the panel holds, as registration takes it (line breaks of the memo as CR LF): the
    // whole texts, also where a box shows only the start of a long one.
    PanelTexts texts() const;
    // The box that holds the text of a field of PanelTexts, in the order of texts().
    QWidget* boxOf(int field) const;

    // Shows an entry taken from the list: every field but the balance and the running total.
    void showRecord(const PlayRecord& record);
    // Empties every box but the two combo boxes.
    void clearBoxes();
    void clearCombos();

    // The date as typed; a date put in the box, selected and with the focus, so that typing
    // replaces it.
    QString dateText() const;
    void proposeDate(const QString& date);
    // The exchange box's text, as registration fills an empty one.
    void setExchangeText(const QString& text);
    // The focus to the box of a field of PanelTexts, as after a text it cannot take.
    void focusField(int field);
    // The names the combo boxes offer, the texts typed in them kept; a name learned added
    // at the end.
    void setNameLists(const QStringList& shops, const QStringList& models);
    void addShop(const QString& shop);
    void addModel(const QString& model);

    // The colour of the date text and the weekday shown beside it.
    void showWeekday(const QString& kanji, const QColor& colour);

    // The last widget of the panel's tab order, for the window to continue the chain.
    QWidget* lastInTabOrder() const;

Q_SIGNALS:
    void registerRequested(); // 登録, or Enter in a box of the panel
    void cancelRequested();   // ｷｬﾝｾﾙ
    void dateChanged();       // the date text changed, typed or set
    // Ctrl+Z, or Ctrl+Y and Ctrl+Shift+Z, in a box with no typing of its own to undo or redo:
    // for the diary's 元に戻す and やり直し.
    void undoRequested();
    void redoRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitDateBox();
    void colourWeekday();
    void place(QWidget* w, int left, int top, int width, int height);
    QLabel* addLabel(const QString& text, int left, int top, int width, int height);
    FilteredLineEdit* addBox(const QString& name, int left, int top, int width, int height,
                             bool rightAligned, bool (*admits)(QChar) = nullptr);
    QComboBox* addCombo(const QString& name, int left, int top, int width, int height);
    static FilteredLineEdit* editOf(const QComboBox* combo);
    // Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z in a box: its own typing first, else the diary's.
    bool takeHistoryKey(QObject* box, QKeyEvent* key);

    Prompts& m_prompts;
    FilteredLineEdit* m_dateBox;
    QLabel* m_weekdayLabel;
    FilteredLineEdit* m_investmentBox;
    FilteredLineEdit* m_exchangeBox;
    QComboBox* m_shopBox;
    QComboBox* m_modelBox;
    FilteredLineEdit* m_machineBox;
    std::array<FilteredLineEdit*, 5> m_goodMachineBoxes;
    MemoBox* m_memoBox;
    QPushButton* m_registerButton;
    QPushButton* m_cancelButton;
    QColor m_weekdayColour; // as the weekday table gives it; none before the first date
};

} // namespace rokutama
