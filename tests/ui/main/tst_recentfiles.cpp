// The recent files: newest first, each once, at most five, kept across runs in the settings,
// and listed in the file menu with access keys in front of the item they are given.
#include "ui/main/RecentFiles.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestRecentFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptNewestFirstAcrossRuns();
    void listedInTheMenu();
};

void TestRecentFiles::keptNewestFirstAcrossRuns()
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(u"rokutama.conf"_s);
    {
        RecentFiles recent(settings);
        QVERIFY(recent.files().isEmpty());
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s})
            recent.add(dir.filePath(name + u".dat"_s));
        recent.add(dir.filePath(u"./d.dat"_s)); // the same file again moves to the front
    }
    RecentFiles again(settings);
    const QStringList expected = {dir.filePath(u"d.dat"_s), dir.filePath(u"f.dat"_s),
                                  dir.filePath(u"e.dat"_s), dir.filePath(u"c.dat"_s),
                                  dir.filePath(u"b.dat"_s)};
    QCOMPARE(again.files(), expected);
    again.remove(dir.filePath(u"f.dat"_s));
    QCOMPARE(RecentFiles(settings).files().size(), 4);
}

void TestRecentFiles::listedInTheMenu()
{
    QTemporaryDir dir;
    RecentFiles recent(dir.filePath(u"rokutama.conf"_s));
    QMenu menu;
    menu.addAction(u"保存(&S)"_s);
    QAction* separator = menu.addSeparator();
    QAction* exit = menu.addAction(u"終了(&X)"_s);
    recent.attach(&menu, separator);
    QCOMPARE(menu.actions().size(), 3); // nothing while the list is empty

    recent.add(dir.filePath(u"収支&2026.dat"_s));
    recent.add(dir.filePath(u"2025.dat"_s));
    const QList<QAction*> actions = menu.actions();
    QCOMPARE(actions.size(), 6);
    QVERIFY(actions[1]->isSeparator());
    QCOMPARE(actions[2]->text(), u"&1 "_s + dir.filePath(u"2025.dat"_s));
    QCOMPARE(actions[3]->text(), u"&2 "_s + dir.filePath(u"収支&&2026.dat"_s));
    QCOMPARE(actions[4], separator);
    QCOMPARE(actions[5], exit);

    QSignalSpy chosen(&recent, &RecentFiles::chosen);
    actions[3]->trigger();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].toString(), dir.filePath(u"収支&2026.dat"_s));
}

QTEST_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
