#include "storage/Backups.h"
#include "ui/info/FrmManual.h"
#include "ui/main/MainWindowFixture.h"

#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBrowser>

using namespace Qt::StringLiterals;
using namespace rokutama;

namespace {

// The caption of a menu item as the manual writes it: without its access key ("(&F)") and
// without the "..." of an item that asks something first.
QString bareCaption(QString caption)
{
    caption.remove(QRegularExpression(u"\\(&.\\)"_s));
    caption.remove(u"..."_s);
    caption.replace(u"&&"_s, u"\u0001"_s).remove(u'&').replace(u'\u0001', u'&');
    return caption.trimmed();
}

// Every menu and menu item under `actions`, by its bare caption; the files of 最近使ったファイル
// are names of the user's files, not items of the program.
void collectCaptions(const QList<QAction*>& actions, QStringList& captions)
{
    for (QAction* action : actions) {
        if (action->isSeparator() || action->objectName().startsWith(u"recentFile"_s))
            continue;
        captions.append(bareCaption(action->text()));
        if (QMenu* menu = action->menu())
            collectCaptions(menu->actions(), captions);
    }
}

QString manualText()
{
    QTextBrowser browser;
    browser.setSource(FrmManual::manualUrl(), QTextDocument::HtmlResource);
    return browser.toPlainText();
}

QString underHome(const QString& path)
{
    const QString home = QDir::homePath();
    return path.startsWith(home + u'/') ? u"~"_s + path.mid(home.size()) : path;
}

FrmManual* openManual()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (auto* manual = qobject_cast<FrmManual*>(w); manual && manual->isVisible())
            return manual;
    return nullptr;
}

} // namespace

class TestFrmManual : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyMenuItemIsInTheManual();
    void opensFromTheMenuOnce();
    void contentsLinksReachSections();
    void namesTheFoldersTheProgramUses_data();
    void namesTheFoldersTheProgramUses();
};

void TestFrmManual::everyMenuItemIsInTheManual()
{
    MainWindowFixture fx;
    FrmMain& frm = fx.start();
    QStringList captions;
    collectCaptions(frm.menuBar()->actions(), captions);
    // The walk reaches the menus, their items and the windows of the year added to 表示.
    for (const QString& known :
         {u"ﾌｧｲﾙ"_s, u"エクスポート(CSV)"_s, u"年別集計"_s, u"詳しい使い方"_s})
        QVERIFY2(captions.contains(known), qPrintable(captions.join(u", "_s)));

    const QString manual = manualText();
    QStringList missing;
    for (const QString& caption : captions)
        if (!manual.contains(caption))
            missing.append(caption);
    QVERIFY2(missing.isEmpty(), qPrintable(u"not in the manual: "_s + missing.join(u", "_s)));
}

void TestFrmManual::opensFromTheMenuOnce()
{
    MainWindowFixture fx;
    fx.start();
    QVERIFY(!openManual());
    fx.trigger("mmanual");
    QPointer<FrmManual> manual = openManual();
    QVERIFY(manual);
    QVERIFY(QTest::qWaitForWindowExposed(manual));
    QCOMPARE(manual->windowTitle(), u"詳しい使い方"_s);
    QCOMPARE(manual->browser()->source(), FrmManual::manualUrl());
    const QString shown = manual->browser()->toPlainText();
    QVERIFY(shown.contains(u"ロクタマ 詳しい使い方"_s));
    QVERIFY(shown.contains(u"MIT ライセンス"_s));

    // The item again brings the same window forward instead of a second one.
    fx.trigger("mmanual");
    QCOMPARE(openManual(), manual.data());
    int manuals = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        manuals += qobject_cast<FrmManual*>(w) ? 1 : 0;
    QCOMPARE(manuals, 1);

    // Esc closes it, and it goes.
    QTest::keyClick(manual->browser(), Qt::Key_Escape);
    QTRY_VERIFY(!manual);
}

void TestFrmManual::contentsLinksReachSections()
{
    QFile file(u":/manual/manual.html"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QStringList anchors;
    for (const auto& m : QRegularExpression(u"<a name=\"([^\"]+)\""_s).globalMatch(html))
        anchors.append(m.captured(1));
    int links = 0;
    for (const auto& m : QRegularExpression(u"<a href=\"([^\"]*)\""_s).globalMatch(html)) {
        const QString target = m.captured(1);
        // Only links inside the manual: the window opens nothing else.
        QVERIFY2(target.startsWith(u'#'), qPrintable(target));
        QVERIFY2(anchors.contains(target.mid(1)), qPrintable(target));
        ++links;
    }
    QVERIFY(links > 0);
}

void TestFrmManual::namesTheFoldersTheProgramUses_data()
{
    QTest::addColumn<QString>("folder");
    // The program's own default folders, written from the home as the manual writes them.
    QCoreApplication::setApplicationName(u"rokutama"_s);
    QTest::newRow("recovery journal") << underHome(DiaryHistory::journalFolder()) + u"/"_s;
    QTest::newRow("recent files") << underHome(RecentFiles::defaultSettingsPath());
    QTest::newRow("backups beside the file")
        << QFileInfo(Backups::folderBeside(u"/any/2024.dat"_s)).fileName() + u"/"_s;
}

void TestFrmManual::namesTheFoldersTheProgramUses()
{
    QFETCH(QString, folder);
    if (!folder.startsWith(u"~/"_s) && !folder.startsWith(u'.'))
        QSKIP("XDG_DATA_HOME or XDG_CONFIG_HOME points outside the home");
    QVERIFY2(manualText().contains(folder), qPrintable(folder));
}

QTEST_MAIN(TestFrmManual)
#include "tst_frmmanual.moc"
