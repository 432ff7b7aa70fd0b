#pragma once

#include "ledger/Clock.h"
#include "ledger/Ledger.h"
#include "storage/ProgramFolder.h"
#include "ui/TestPrompts.h"
#include "ui/main/DiaryHistory.h"
#include "ui/main/EntryListView.h"
#include "ui/main/EntryPanel.h"
#include "ui/main/FrmMain.h"
#include "ui/main/RecentFiles.h"
#include "ui/main/TotalsPanel.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace rokutama {

// Bytes of code page 932 texts used by the window tests, written by hand from the code page.
namespace Sjis {
inline const QByteArray header = "\x83\x8d\x83\x4e\x83\x5e\x83\x7d\x83\x66\x81\x5b\x83\x5e"
                                 "\x83\x74\x83\x40\x83\x43\x83\x8b"; // ロクタマデータファイル
inline const QByteArray shopMarker = "\x93\x58\x96\xbc\x83\x74\x83\x40\x83\x43\x83\x8b";
inline const QByteArray modelMarker = "\x8b\x40\x8e\xed\x83\x74\x83\x40\x83\x43\x83\x8b";
} // namespace Sjis

// A main window on a fixed day (Sunday 27 February 2000), with its program folder in a
// temporary folder and its prompts answered by a script.
class MainWindowFixture {
public:
    static QDateTime fixedNow() { return QDateTime(QDate(2000, 2, 27), QTime(9, 30)); }

    MainWindowFixture()
    {
        Clock::setSource([] { return fixedNow(); });
        ProgramFolder::overridePath(dir.path());
        RecentFiles::overrideSettingsPath(dir.filePath(QStringLiteral("rokutama.conf")));
        DiaryHistory::overrideJournalFolder(dir.filePath(QStringLiteral("recovery")));
    }
    ~MainWindowFixture()
    {
        frm.reset();
        Clock::setSource({});
        ProgramFolder::overridePath({});
        RecentFiles::overrideSettingsPath({});
        DiaryHistory::overrideJournalFolder({});
    }

    // Runs a menu item or toolbar button by its name, as a click on it would.
    void trigger(const char* name) const
    {
        auto* action = frm->findChild<QAction*>(QString::fromLatin1(name));
        if (!action)
            qFatal("no action named %s", name);
        action->trigger();
    }

    FrmMain& start(const QString& startFile = {})
    {
        frm = std::make_unique<FrmMain>(prompts);
        frm->startUp(startFile);
        frm->show();
        if (!QTest::qWaitForWindowExposed(frm.get()))
            qWarning("the main window was not exposed");
        return *frm;
    }

    EntryPanel& panel() const { return *frm->panel(); }

    QString path(const QString& name) const { return dir.filePath(name); }
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture file");
    }
    QByteArray readFile(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool exists(const QString& name) const { return QFile::exists(path(name)); }

    // Types into a box the way a user does: select what is there, then type.
    static void typeInto(QWidget* box, const QString& text)
    {
        if (auto* edit = qobject_cast<QLineEdit*>(box))
            edit->selectAll();
        else if (auto* combo = qobject_cast<QComboBox*>(box))
            combo->lineEdit()->selectAll();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
            memo->selectAll();
        QWidget* target = box;
        if (auto* combo = qobject_cast<QComboBox*>(box))
            target = combo->lineEdit();
        // QTest types ASCII only; other text goes in as an input method would commit it.
        const bool ascii =
            std::all_of(text.begin(), text.end(), [](QChar c) { return c < u'\x80'; });
        if (!ascii) {
            if (auto* edit = qobject_cast<QLineEdit*>(target))
                edit->insert(text);
            else if (auto* memo = qobject_cast<QPlainTextEdit*>(target))
                memo->insertPlainText(text);
            return;
        }
        if (text.isEmpty())
            QTest::keyClick(target, Qt::Key_Delete);
        else
            QTest::keyClicks(target, text);
    }

    // Fills the panel and presses 登録.
    void registerEntry(const QString& ymd, const QString& toshi, const QString& kokan = {},
                       const QString& shop = {}, const QString& model = {})
    {
        typeInto(panel().dateBox(), ymd);
        typeInto(panel().investmentBox(), toshi);
        typeInto(panel().exchangeBox(), kokan);
        typeInto(panel().shopBox(), shop);
        typeInto(panel().modelBox(), model);
        QTest::mouseClick(panel().registerButton(), Qt::LeftButton);
    }

    QString field(int row, int column) const { return frm->ledger().store().field(row, column); }

    // Clicks a row of the list of all entries, as a user does (Ctrl or Shift with it to pick
    // several).
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTableView* list = frm->allEntriesList();
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualRect(index).center());
    }

    // Every text of the diary, an entry a line, and the year total: what must come back
    // exactly after an undo, a recovery or a restore.
    QStringList diaryTexts() const
    {
        QStringList rows;
        const LedgerStore& store = frm->ledger().store();
        for (qsizetype row = 0; row < store.size(); ++row) {
            QStringList fields;
            for (int f = 0; f < FieldCount; ++f)
                fields << store.field(row, f);
            rows << fields.join(u'|');
        }
        rows << frm->totals().yearTotalLabel()->text();
        return rows;
    }

    // Where a widget lies in the client area (below the menu bar, the toolbar included).
    QRect clientGeometry(const QWidget* w) const
    {
        const QPoint topLeft = w->mapTo(frm.get(), QPoint(0, 0));
        return QRect(topLeft - QPoint(0, frm->menuBar()->height()), w->size());
    }

    QTemporaryDir dir;
    TestPrompts prompts;
    std::unique_ptr<FrmMain> frm;
};

// The bytes of the data file in the test data, and of a name-list file.
inline QByteArray exampleBytes()
{
    QFile file(QStringLiteral(ROKUTAMA_TEST_DATA "/data-example.dat"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data");
    return file.readAll();
}

inline QByteArray parafileBytes(const QString& dataFile, const QList<QByteArray>& shops,
                                const QList<QByteArray>& models)
{
    QByteArray out = '"' + dataFile.toUtf8() + "\"\r\n\"" + Sjis::shopMarker + "\"\r\n";
    for (const QByteArray& shop : shops)
        out += '"' + shop + "\"\r\n";
    out += '"' + Sjis::modelMarker + "\"\r\n";
    for (const QByteArray& model : models)
        out += '"' + model + "\"\r\n";
    return out;
}

// The entry of data-example.dat, typed into the panel.
inline void registerExampleEntry(MainWindowFixture& f)
{
    f.typeInto(f.panel().machineBox(), QStringLiteral("123"));
    f.typeInto(f.panel().goodMachineBox(0), QStringLiteral("125"));
    f.typeInto(f.panel().goodMachineBox(1), QStringLiteral("131"));
    f.registerEntry(QStringLiteral("00/02/27"), QStringLiteral("5000"), QStringLiteral("12000"),
                    QStringLiteral("ABC"), QStringLiteral("XYZ"));
}

} // namespace rokutama
