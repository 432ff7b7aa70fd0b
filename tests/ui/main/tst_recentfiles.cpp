// The recent files: newest first, each once, at most five, kept across runs in the settings,
// and listed in the file menu with access keys in front of the item they are given.
#include "ui/main/RecentFiles.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestRecentFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptNewestFirstAcrossRuns();
    void listedInTheMenu();
    void frontFileAddedAgainLeavesTheSettings();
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

// Every start-up adds the file it reads, which is most often the one at the front already:
// then the settings file is not written again (a rewrite replaces the file, so its inode changes).
void TestRecentFiles::frontFileAddedAgainLeavesTheSettings()
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(u"rokutama.conf"_s);
    RecentFiles(settings).add(dir.filePath(u"2025.dat"_s));
    RecentFiles(settings).add(dir.filePath(u"2026.dat"_s));
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(settings).constData(), &before), 0);

    RecentFiles recent(settings);
    QMenu menu;
    QAction* exit = menu.addAction(u"終了(&X)"_s);
    recent.attach(&menu, exit);
    QAction* first = menu.actions().at(1);
    recent.add(dir.filePath(u"./2026.dat"_s));
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(settings).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(recent.files(),
             QStringList({dir.filePath(u"2026.dat"_s), dir.filePath(u"2025.dat"_s)}));
    QCOMPARE(menu.actions().at(1), first); // the menu's items are kept, not made again

    // Another file at the front is written at once.
    recent.add(dir.filePath(u"2025.dat"_s));
    QCOMPARE(RecentFiles(settings).files().constFirst(), dir.filePath(u"2025.dat"_s));
}

QTEST_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
