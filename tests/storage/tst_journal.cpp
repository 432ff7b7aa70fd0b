// The recovery journal: what it writes reads back as the changes made, a crash mid-write loses
// only the change being written, garbage and other versions are refused, a failing disk turns
// recovery off without touching the diary, and left-over journals are found and put aside.

#include "SmallFilesystem.h"
#include "ledger/Ledger.h"
#include "ledger/LedgerStoreInternals.h"
#include "ledger/Registration.h"
#include "ledger/Totals.h"
#include "reliability/SampleFiles.h"
#include "storage/DataFile.h"
#include "storage/Journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace rokutama;
using namespace rokutama::testing;

namespace {

// Fails the append or the sync numbered `failAt` (counting both, from 1) with `error`; a
// failing append may write half its bytes first, as a full disk does.
class FailingJournalOps : public JournalOps {
public:
    enum class Step { Append, Sync };
    FailingJournalOps(Step step, int failAt, int error, bool half = false)
        : m_step(step), m_failAt(failAt), m_error(error), m_half(half)
    {
    }
    std::atomic<int> calls = 0; // the journal syncs on a thread of its own
    bool append(int fd, const char* data, qint64 size) override
    {
        ++calls;
        if (m_step == Step::Append && ++m_seen == m_failAt) {
            if (m_half)
                JournalOps::append(fd, data, size / 2);
            errno = m_error;
            return false;
        }
        return JournalOps::append(fd, data, size);
    }
    bool sync(int fd) override
    {
        ++calls;
        if (m_step == Step::Sync && ++m_seen == m_failAt) {
            errno = m_error;
            return false;
        }
        return JournalOps::sync(fd);
    }

private:
    Step m_step;
    int m_failAt, m_error;
    bool m_half;
    std::atomic<int> m_seen = 0;
};

PanelTexts panelFor(const QString& ymd, int toshi, int kokan, const QString& memo = {})
{
    PanelTexts p;
    p.ymd = ymd;
    p.tenmei = u"駅前ﾎｰﾙ"_s;
    p.toshi = QString::number(toshi);
    p.kokan = QString::number(kokan);
    p.daiban = u"123"_s;
    p.kishu = u"海物語"_s;
    p.memo = memo;
    return p;
}

// A window's diary: the ledger, its state and the journal, with the changes recorded as the
// window records them.
struct Diary {
    Ledger ledger;
    DiaryState state;
    QStringList shops, models;

    JournalChange registerPanel(const PanelTexts& panel, const QList<qsizetype>& selected = {})
    {
        JournalChange change;
        change.time = QDateTime::currentDateTimeUtc();
        if (state.editFlg == EditFlag::Modifying)
            change.removedRows = selected;
        const RegistrationResult r = registerEntry(ledger, shops, models, state, panel, selected);
        if (!r.registered)
            qFatal("registration refused");
        change.inserted.append({r.row, ledger.store().record(r.row)});
        return change;
    }
    JournalChange modify(qsizetype row, const PanelTexts& panel)
    {
        state.editFlg = EditFlag::Modifying;
        return registerPanel(panel, {row});
    }
    JournalChange remove(const QList<qsizetype>& rows)
    {
        JournalChange change;
        change.time = QDateTime::currentDateTimeUtc();
        change.removedRows = rows;
        deleteSelected(ledger, state, rows);
        return change;
    }
};

QList<PlayRecord> recordsAfterTotals(Ledger& ledger)
{
    DiaryState state;
    computeTotals(ledger, state, QDate(2026, 12, 31));
    QList<PlayRecord> out;
    for (qsizetype r = 0; r < ledger.store().size(); ++r)
        out.append(ledger.store().record(r));
    return out;
}

void readInto(Ledger& ledger, const QString& path)
{
    ledger.replace(DataFile::read(path).entries);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

enum class LockCause { LiveRun, FullDisk, ReadOnly, NoRightToWrite };

// A child process that starts a journal in `folder` and makes one change; killed at once, or
// (stayAlive) left running until the caller kills it.
pid_t runAJournal(const QString& folder, bool stayAlive)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        Journal j;
        j.start(folder, u"1.10"_s);
        j.appendChange(JournalChange{QDateTime::currentDateTimeUtc(), {1}, {}});
        if (!stayAlive)
            ::raise(SIGKILL);
        const char done = 1;
        if (::write(ready[1], &done, 1) != 1)
            ::_exit(4);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    if (stayAlive && ::read(ready[0], &done, 1) != 1)
        qWarning("the child that holds the journal did not start");
    ::close(ready[0]);
    if (!stayAlive)
        ::waitpid(child, nullptr, 0);
    return child;
}

// findLeftOver(folder) as a user who may read the folder but not write it: root gives up its
// rights in a child process.
qsizetype leftOverWithoutRights(const QString& folder)
{
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(folder).constData(), 0555);
        const qsizetype n = Journal::findLeftOver(folder).size();
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        return n;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        ::_exit(int(Journal::findLeftOver(folder).size()));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

Q_DECLARE_METATYPE(LockCause)

class TestJournal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        m_base = m_tmp->filePath(u"2026 日記.dat"_s);
        QVERIFY(DataFile::write(m_base, sampleLedger(40)).ok());
    }

    // Register, modify, delete and register again; the journal replayed on the file gives
    // the same diary, running totals included.
    void replayGivesTheSameDiary()
    {
        Journal journal;
        QVERIFY(journal.start(m_tmp->filePath(u"state"_s), u"1.10"_s));
        journal.setBase(m_base);
        Diary diary;
        diary.ledger.replace(DataFile::read(m_base).entries);

        QList<JournalChange> changes;
        changes << diary.registerPanel(panelFor(u"00/03/05"_s, 5000, 12000, u"a,\"b\"\r\nc"_s));
        changes << diary.modify(3, panelFor(u"00/01/20"_s, 1000, 0));
        changes << diary.remove({0, 1, 2, 10, 39});
        changes << diary.registerPanel(panelFor(u"00/01/05"_s, 1000, 0)); // after the same day
        for (const JournalChange& c : changes)
            QVERIFY2(journal.appendChange(c), qPrintable(journal.error()));

        const Journal::Loaded loaded = Journal::load(journal.path());
        QVERIFY(loaded.ok());
        QVERIFY(!loaded.tornTail && !loaded.damaged);
        QCOMPARE(loaded.baseFile, QFileInfo(m_base).absoluteFilePath());
        QCOMPARE(loaded.saveFile, loaded.baseFile);
        QCOMPARE(loaded.programVersion, u"1.10"_s);
        QCOMPARE(loaded.pid, QCoreApplication::applicationPid());
        QCOMPARE(loaded.changes, changes);
        QCOMPARE(loaded.lastChangeTime.toMSecsSinceEpoch(),
                 changes.back().time.toMSecsSinceEpoch());

        Ledger replayed;
        readInto(replayed, loaded.baseFile);
        const Journal::ReplayResult r = Journal::replay(loaded.changes, replayed);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.applied, changes.size());
        QCOMPARE(recordsAfterTotals(replayed), recordsAfterTotals(diary.ledger));
    }

    // A bulk insertion (an import) is journalled from the diary after it, in parts encoded on
    // several threads and written in order: read back, each part is the change inserting its
    // entries, running totals the totals rewrote included, and the replay gives the diary.
    void bulkInsertsReadBackInParts_data()
    {
        QTest::addColumn<qsizetype>("added");
        QTest::addColumn<qsizetype>("part");
        QTest::newRow("one part") << qsizetype(5) << qsizetype(16);
        QTest::newRow("parts of one") << qsizetype(7) << qsizetype(1);
        QTest::newRow("more parts than threads") << qsizetype(301) << qsizetype(3);
    }
    void bulkInsertsReadBackInParts()
    {
        QFETCH(qsizetype, added);
        QFETCH(qsizetype, part);
        Journal journal;
        QVERIFY(journal.start(m_tmp->filePath(u"state"_s), u"1.10"_s));
        journal.setBase(m_base);
        Ledger diary;
        readInto(diary, m_base);
        // The entries put in among the file's, some at the same row one after the other, the
        // rest after its end; each one's row is where it stands once all are in.
        const LedgerStore more = sampleLedger(added, 1);
        for (qsizetype i = 0; i < added; ++i) {
            PlayRecord r = more.record(i);
            r.field(Memo) = u"追加%1"_s.arg(i);
            const qsizetype row = std::min<qsizetype>(diary.rowCount(), 3 * (i / 2) + 1);
            r.field(Ymd) = diary.store().field(row - 1, Ymd); // the diary stays in date order
            diary.insertAt(row, r);
        }
        recordsAfterTotals(diary);
        std::vector<qsizetype> rows;
        for (qsizetype row = 0; row < diary.rowCount(); ++row)
            if (diary.store().field(row, Memo).startsWith(u"追加"_s))
                rows.push_back(row);
        QCOMPARE(qsizetype(rows.size()), added);
        QVERIFY(LedgerStoreInternals::of(diary.store()).isRuikeiRewritten(rows.back()));
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC);
        QVERIFY2(journal.appendBulkInserts(time, rows, diary.store(), part),
                 qPrintable(journal.error()));

        const Journal::Loaded loaded = Journal::load(journal.path());
        QVERIFY(loaded.ok() && !loaded.damaged && !loaded.tornTail);
        QCOMPARE(loaded.changes.size(), (added + part - 1) / part);
        for (qsizetype c = 0; c < loaded.changes.size(); ++c) {
            JournalChange expected{time, {}, {}};
            for (qsizetype k = c * part; k < std::min(added, (c + 1) * part); ++k)
                expected.inserted.append(
                    {rows[std::size_t(k)], diary.store().record(rows[std::size_t(k)])});
            QCOMPARE(loaded.changes[c], expected);
        }
        Ledger replayed;
        readInto(replayed, m_base);
        const Journal::ReplayResult r = Journal::replay(loaded.changes, replayed);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(recordsAfterTotals(replayed), recordsAfterTotals(diary));
    }

    // A record's check is the CRC-32 of zip and PNG, whatever the length of its payload (the
    // check works eight bytes at a time, then byte by byte): the values below are zlib's.
    void recordCheckIsTheCrc32_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QByteArray>("crc");
        // The payload's length, in the rows' names, is what the memo makes it.
        QTest::newRow("8n + 1") << u""_s << QByteArray("7f72b744");
        QTest::newRow("8n + 2") << u"a"_s << QByteArray("2c4c2915");
        QTest::newRow("8n + 7") << u"abcdef"_s << QByteArray("2c16c0c8");
        QTest::newRow("8n") << u"abcdefg"_s << QByteArray("43684af2");
        QTest::newRow("long, high bytes") << u"負け"_s.repeated(40) << QByteArray("d39e655a");
    }
    void recordCheckIsTheCrc32()
    {
        QFETCH(QString, memo);
        QFETCH(QByteArray, crc);
        PlayRecord record;
        record.field(Memo) = memo;
        const QByteArray bytes = Journal::encodeChange(
            {QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC), {2, 3}, {{4, record}}});
        QCOMPARE(bytes.mid(4, 4).toHex(), crc);
    }

    // Names changed in place (店名・機種名の整理) are one record of their own, read back as
    // written and replayed between other changes; on a diary whose entries carry other names
    // they are refused whole.
    void namesChangedInPlaceAreReplayed()
    {
        Journal journal;
        QVERIFY(journal.start(m_tmp->filePath(u"state"_s), u"1.10"_s));
        journal.setBase(m_base);
        Diary diary;
        diary.ledger.replace(DataFile::read(m_base).entries);

        FieldRewrite shops{Tenmei, {}, {u"新宿店"_s, u"ﾊﾟﾁﾝｺ ABC"_s, u"本店"_s}, {}, {}};
        FieldRewrite models{Kishu, {}, {u"XYZ"_s, u"新しい XYZ"_s}, {}, {}};
        for (qsizetype row = 0; row < 40; ++row) {
            if (row % 3 != 2) {
                shops.rows.append(row);
                shops.before.append(qint32(row % 3));
                shops.after.append(2);
            }
            if (row % 3 == 1) {
                models.rows.append(row);
                models.before.append(0);
                models.after.append(1);
            }
        }
        JournalChange renamed{QDateTime::currentDateTimeUtc(), {}, {}};
        renamed.rewrites = {shops, models};
        diary.ledger.applyRewrite(shops, false);
        diary.ledger.applyRewrite(models, false);
        QList<JournalChange> changes{renamed, diary.remove({0, 1})};
        changes << diary.registerPanel(panelFor(u"00/01/05"_s, 1000, 0));
        for (const JournalChange& c : changes)
            QVERIFY2(journal.appendChange(c), qPrintable(journal.error()));

        const Journal::Loaded loaded = Journal::load(journal.path());
        QVERIFY(loaded.ok() && !loaded.tornTail && !loaded.damaged);
        QCOMPARE(loaded.changes, changes);
        Ledger replayed;
        readInto(replayed, loaded.baseFile);
        const Journal::ReplayResult r = Journal::replay(loaded.changes, replayed);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(recordsAfterTotals(replayed), recordsAfterTotals(diary.ledger));
        QCOMPARE(replayed.store().field(1, Tenmei), u"本店"_s);

        // The shops fit, one model does not: nothing is renamed.
        Ledger other;
        readInto(other, loaded.baseFile);
        other.applyRewrite({Kishu, {1}, {u"別の機種"_s}, {0}, {0}}, false);
        const QList<PlayRecord> before = recordsAfterTotals(other);
        const Journal::ReplayResult refused = Journal::replay({renamed}, other);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.applied, 0);
        QVERIFY(!refused.error.isEmpty());
        QCOMPARE(recordsAfterTotals(other), before);
    }

    // A read, a new year or a save makes the diary a file again: the journal goes, and the
    // next change starts a journal naming the new base.
    void setBaseStartsOver()
    {
        Journal journal;
        QVERIFY(journal.start(m_tmp->path(), u"1.10"_s));
        Diary diary;
        diary.ledger.replace(DataFile::read(m_base).entries);
        QVERIFY(journal.appendChange(diary.registerPanel(panelFor(u"00/02/02"_s, 1000, 0))));
        QVERIFY(QFileInfo::exists(journal.path()));
        journal.setBase({});
        QVERIFY(!QFileInfo::exists(journal.path()));
        QVERIFY(journal.appendChange(diary.registerPanel(panelFor(u"00/02/03"_s, 1000, 0))));
        const Journal::Loaded loaded = Journal::load(journal.path());
        QCOMPARE(loaded.baseFile, QString());
        QCOMPARE(loaded.changes.size(), 1);
        journal.setBase(m_base, m_tmp->filePath(u"other.dat"_s));
        QVERIFY(journal.appendChange(diary.remove({0})));
        QCOMPARE(Journal::load(journal.path()).saveFile, m_tmp->filePath(u"other.dat"_s));
        journal.discard();
        QVERIFY(!QFileInfo::exists(journal.path()));
        QVERIFY(Journal::findLeftOver(m_tmp->path()).isEmpty());
    }

    // Only the change is written: a registration costs the same bytes at any size of diary.
    void sizeGrowsWithTheChangesOnly()
    {
        qint64 sizes[2] = {};
        for (int i = 0; i < 2; ++i) {
            const qsizetype entries = i == 0 ? 10 : 20000;
            const QString base = m_tmp->filePath(u"big%1.dat"_s.arg(i));
            QVERIFY(DataFile::write(base, sampleLedger(entries)).ok());
            Journal journal;
            QVERIFY(journal.start(m_tmp->filePath(u"s%1"_s.arg(i)), u"1.10"_s));
            journal.setBase(m_tmp->filePath(u"big0.dat"_s)); // the same name length
            Diary diary;
            diary.ledger.replace(DataFile::read(base).entries);
            QVERIFY(journal.appendChange(diary.registerPanel(panelFor(u"00/05/05"_s, 1, 2))));
            const qint64 first = journal.bytesWritten();
            QVERIFY(journal.appendChange(diary.registerPanel(panelFor(u"00/05/06"_s, 1, 2))));
            sizes[i] = journal.bytesWritten() - first;
            QVERIFY(first < 400);
        }
        QCOMPARE(sizes[1], sizes[0]);
        QVERIFY(sizes[0] < 200);
    }

    // A crash mid-write: the file ends anywhere inside the last record, or zeros stand where
    // its bytes were to be. The changes before it are read; the torn one is left out and said.
    void tornLastRecord()
    {
        const QByteArray header =
            Journal::encodeHeader(m_base, m_base, u"1.10"_s, 42, QDateTime::currentDateTimeUtc());
        JournalChange a, b;
        a.time = b.time = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);
        a.inserted.append({5, sampleLedger(1).record(0)});
        b.removedRows = {1, 2, 3, 7};
        const QByteArray ra = Journal::encodeChange(a), rb = Journal::encodeChange(b);
        const QByteArray whole = header + ra + rb;
        QCOMPARE(Journal::parse(whole).changes, (QList<JournalChange>{a, b}));
        for (qsizetype cut = header.size() + ra.size() + 1; cut < whole.size(); ++cut) {
            const Journal::Loaded l = Journal::parse(whole.left(cut));
            QVERIFY2(l.ok() && l.tornTail && !l.damaged, qPrintable(QString::number(cut)));
            QCOMPARE(l.changes, QList<JournalChange>{a});
            QVERIFY(!l.error.isEmpty());
        }
        QByteArray zeroed = header + ra + QByteArray(rb.size(), '\0');
        Journal::Loaded l = Journal::parse(zeroed);
        QVERIFY(l.tornTail);
        QCOMPARE(l.changes, QList<JournalChange>{a});
        // Cut inside the header: nothing to offer, but not garbage either.
        for (qsizetype cut : {qsizetype(3), qsizetype(12), header.size() - 1}) {
            l = Journal::parse(whole.left(cut));
            QVERIFY(l.ok() && l.tornTail && l.changes.isEmpty());
        }
        // A flipped byte in the middle record is damage, not a torn end.
        QByteArray flipped = whole + ra;
        flipped[header.size() + ra.size() + 10] ^= 0x20;
        l = Journal::parse(flipped);
        QVERIFY(l.ok() && l.damaged && !l.tornTail);
        QCOMPARE(l.changes, QList<JournalChange>{a});
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        const auto other = Journal::Loaded::Status::OtherVersion;
        const auto garbage = Journal::Loaded::Status::NotAJournal;
        QTest::newRow("older version")
            << Journal::encodeHeader({}, {}, u"1.0"_s, 1, QDateTime::currentDateTimeUtc(), 0)
            << int(other);
        QTest::newRow("newer version")
            << Journal::encodeHeader({}, {}, u"9.0"_s, 1, QDateTime::currentDateTimeUtc(), 7)
            << int(other);
        QByteArray dataFile;
        QVERIFY(DataFile::encode(sampleLedger(3), dataFile).ok());
        QTest::newRow("a data file") << dataFile << int(garbage);
        QTest::newRow("text") << QByteArray("hello, world\n") << int(garbage);
        QByteArray random(4096, '\0');
        for (int i = 0; i < random.size(); ++i)
            random[i] = char((i * 7919 + 13) % 251);
        QTest::newRow("random bytes") << random << int(garbage);
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        const QString path = m_tmp->filePath(u"j"_s);
        QVERIFY(putFile(path, bytes));
        const Journal::Loaded l = Journal::load(path);
        QCOMPARE(int(l.status), status);
        QVERIFY(l.changes.isEmpty());
        QVERIFY(!l.error.isEmpty());
        if (l.status == Journal::Loaded::Status::OtherVersion)
            QVERIFY(l.error.contains(QString::number(l.formatVersion)));
    }

    void cannotOpen()
    {
        QCOMPARE(Journal::load(m_tmp->filePath(u"missing"_s)).status,
                 Journal::Loaded::Status::CannotOpen);
        QCOMPARE(Journal::load(m_tmp->path()).status, Journal::Loaded::Status::CannotOpen);
    }

    // A failing disk: append says so once with a reason and recovery stays off (the ops are
    // not asked again) until the next base; what was synced before still reads back.
    void writeAndSyncFailures_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<bool>("half");
        QTest::addColumn<bool>("background");
        for (const bool background : {false, true}) {
            const char* mode = background ? "background sync" : "immediate sync";
            QTest::addRow("first write, disk full, %s", mode) << 0 << 1 << false << background;
            QTest::addRow("third write cut in half, %s", mode) << 0 << 3 << true << background;
            QTest::addRow("first sync, %s", mode) << 1 << 1 << false << background;
            QTest::addRow("second sync, %s", mode) << 1 << 2 << false << background;
        }
    }
    void writeAndSyncFailures()
    {
        QFETCH(int, step);
        QFETCH(int, failAt);
        QFETCH(bool, half);
        QFETCH(bool, background);
        FailingJournalOps ops(FailingJournalOps::Step(step), failAt, step == 0 ? ENOSPC : EIO,
                              half);
        Journal journal;
        QVERIFY(journal.start(m_tmp->path(), u"1.10"_s, &ops));
        journal.setSyncMode(background ? Journal::SyncMode::Background
                                       : Journal::SyncMode::Immediate);
        journal.setBase(m_base);
        Diary diary;
        diary.ledger.replace(DataFile::read(m_base).entries);
        QList<JournalChange> kept;
        bool failed = false;
        for (int i = 0; i < 4; ++i) {
            const JournalChange c = diary.registerPanel(panelFor(u"00/04/0%1"_s.arg(i + 1), 1, 2));
            const int callsBefore = ops.calls;
            bool ok = journal.appendChange(c);
            if (ok && background)
                ok = journal.waitForSync();
            if (failed) {
                QVERIFY(!ok);
                QCOMPARE(ops.calls, callsBefore);
                continue;
            }
            if (ok) {
                kept << c;
                continue;
            }
            failed = true;
            QVERIFY(journal.hasFailed());
            QVERIFY(journal.error().contains(
                QString::fromLocal8Bit(std::strerror(step == 0 ? ENOSPC : EIO))));
        }
        QVERIFY(failed);
        QCOMPARE(diary.ledger.store().size(), 44); // the diary has every entry
        const Journal::Loaded l = Journal::load(journal.path());
        // What was written whole before the failure reads back; a failed sync's record may be
        // there too, since its bytes were written.
        QVERIFY(l.changes.size() >= kept.size());
        QCOMPARE(l.changes.mid(0, kept.size()), kept);
        journal.setBase(m_base);
        QVERIFY(!journal.hasFailed());
    }

    // Without waiting: a sync that failed on the journal's thread turns the next change down.
    void backgroundSyncFailureShowsAtTheNextChange()
    {
        FailingJournalOps ops(FailingJournalOps::Step::Sync, 2, EIO);
        Journal journal;
        QVERIFY(journal.start(m_tmp->path(), u"1.10"_s, &ops));
        journal.setBase(m_base);
        const JournalChange c{QDateTime::currentDateTimeUtc(), {0}, {}};
        QVERIFY(journal.appendChange(c)); // a new file: written and synced at once
        QVERIFY(journal.appendChange(c)); // synced on the thread, which fails
        QTRY_COMPARE(ops.calls.load(), 4);
        QVERIFY(!journal.appendChange(c));
        QVERIFY(journal.hasFailed());
        QVERIFY(!journal.error().isEmpty());
        QCOMPARE(Journal::load(journal.path()).changes.size(), 2);
    }

    void unwritableFolder()
    {
        const QString notAFolder = m_tmp->filePath(u"state"_s);
        QVERIFY(putFile(notAFolder, "x"));
        Journal journal;
        QVERIFY(!journal.start(notAFolder, u"1.10"_s));
        QVERIFY(!journal.error().isEmpty());
        QVERIFY(journal.hasFailed());
        QVERIFY(!journal.appendChange(JournalChange{}));
        QVERIFY(!journal.start(notAFolder + u"/below"_s, u"1.10"_s));
    }

    // A run that did not end leaves its journal; a run that goes on holds its lock.
    void leftOverJournals()
    {
        const QString folder = m_tmp->filePath(u"state"_s);
        Journal running;
        QVERIFY(running.start(folder, u"1.10"_s));
        QVERIFY(running.appendChange(JournalChange{QDateTime::currentDateTimeUtc(), {0}, {}}));
        QVERIFY(Journal::findLeftOver(folder).isEmpty());

        // A child process writes a journal and is killed.
        const pid_t child = ::fork();
        if (child == 0) {
            Journal j;
            j.start(folder, u"1.10"_s);
            j.appendChange(JournalChange{QDateTime::currentDateTimeUtc(), {1}, {}});
            ::raise(SIGKILL);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        const QStringList left = Journal::findLeftOver(folder);
        QCOMPARE(left.size(), 1);
        QVERIFY(left[0] != running.path());
        QCOMPARE(Journal::load(left[0]).changes.value(0).removedRows, QList<qsizetype>{1});

        const QString aside = Journal::keepAside(left[0]);
        QVERIFY(QFileInfo(aside).fileName().startsWith(u"recovery-"_s));
        QVERIFY(aside.endsWith(u".journal"_s));
        QVERIFY(!QFileInfo::exists(left[0]));
        QCOMPARE(Journal::load(aside).changes.size(), 1);
        QVERIFY(Journal::findLeftOver(folder).isEmpty());
        // A second one kept aside in the same second gets a name of its own.
        QVERIFY(putFile(folder + u"/rokutama-1-1.journal"_s, readAll(aside)));
        const QString second = Journal::keepAside(folder + u"/rokutama-1-1.journal"_s);
        QVERIFY(!second.isEmpty() && second != aside && QFileInfo::exists(aside));
    }

    // A lock that cannot be taken for any reason but a run that still holds it (no room for
    // a file, a file system turned read-only, a folder the user may no longer write) leaves
    // the journal of a killed run to be offered.
    void lockThatCannotBeTaken_data()
    {
        QTest::addColumn<LockCause>("cause");
        QTest::addColumn<bool>("offered");
        QTest::newRow("held by a live run") << LockCause::LiveRun << false;
        QTest::newRow("full disk") << LockCause::FullDisk << true;
        QTest::newRow("read-only file system") << LockCause::ReadOnly << true;
        QTest::newRow("no right to write the folder") << LockCause::NoRightToWrite << true;
    }
    void lockThatCannotBeTaken()
    {
        QFETCH(LockCause, cause);
        QFETCH(bool, offered);
        const bool mounts = cause == LockCause::FullDisk || cause == LockCause::ReadOnly;
        if (mounts && !canMount())
            return runInUserNamespace("lockThatCannotBeTaken");
        if (cause == LockCause::NoRightToWrite &&
            qEnvironmentVariableIsSet("ROKUTAMA_TEST_IN_NAMESPACE"))
            QSKIP("rights are not taken away in a user namespace");
        const QString folder = m_tmp->filePath(u"state"_s);
        QVERIFY(QDir().mkpath(folder));
        std::unique_ptr<SmallFilesystem> fs;
        if (mounts) {
            fs = std::make_unique<SmallFilesystem>(folder);
            if (!fs->mounted())
                QSKIP("cannot mount a tmpfs here");
        }
        const pid_t child = runAJournal(folder, cause == LockCause::LiveRun);
        QVERIFY(child > 0);
        qsizetype found = -1;
        switch (cause) {
        case LockCause::LiveRun:
            found = Journal::findLeftOver(folder).size();
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            // Once it has ended, its journal is offered.
            QCOMPARE(Journal::findLeftOver(folder).size(), 1);
            break;
        case LockCause::FullDisk:
            SmallFilesystem::fillUp(folder);
            found = Journal::findLeftOver(folder).size();
            break;
        case LockCause::ReadOnly:
            QVERIFY(fs->makeReadOnly());
            found = Journal::findLeftOver(folder).size();
            break;
        case LockCause::NoRightToWrite:
            ::chmod(QFile::encodeName(m_tmp->path()).constData(), 0755);
            found = leftOverWithoutRights(folder);
            break;
        }
        QCOMPARE(found, qsizetype(offered ? 1 : 0));
    }

    // The base file replaced since the journal began: by a file of other bytes (a save that
    // holds the changes) the changes are not offered; saved again unchanged (by a run that
    // did not see the journal) they still are.
    void baseReplaced_data()
    {
        QTest::addColumn<int>("change");    // 0 none, 1 the same bytes again, 2 other bytes
        QTest::addColumn<bool>("withHash"); // a journal of this program, or of one before it
        QTest::addColumn<bool>("replaced");
        QTest::newRow("file as it was") << 0 << true << false;
        QTest::newRow("saved again, the same bytes") << 1 << true << false;
        QTest::newRow("saved again, other bytes") << 2 << true << true;
        QTest::newRow("older journal, saved again") << 1 << false << true;
    }
    void baseReplaced()
    {
        QFETCH(int, change);
        QFETCH(bool, withHash);
        QFETCH(bool, replaced);
        Journal journal;
        QVERIFY(journal.start(m_tmp->filePath(u"state"_s), u"1.10"_s));
        journal.setBase(m_base);
        QVERIFY(journal.appendChange(JournalChange{QDateTime::currentDateTimeUtc(), {0}, {}}));
        Journal::Loaded loaded = Journal::load(journal.path());
        QCOMPARE(loaded.baseHash.isEmpty(), false);
        if (!withHash)
            loaded.baseHash.clear();
        QTest::qWait(5); // a later modification time
        if (change > 0) {
            QVERIFY(DataFile::write(m_base, sampleLedger(change == 1 ? 40 : 41)).ok());
            QVERIFY(FileIdentity::of(m_base) != loaded.baseIdentity);
        }
        QCOMPARE(Journal::baseReplaced(loaded), replaced);
    }

    // Kill a writer at random points: every change whose append returned is recovered, and
    // at most the one being written is lost.
    void killLoop()
    {
        const QString folder = m_tmp->filePath(u"kills"_s);
        int recoveredInAll = 0;
        for (int round = 0; round < 12; ++round) {
            int pipeFds[2];
            QCOMPARE(::pipe(pipeFds), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(pipeFds[0]);
                Journal j;
                j.start(folder, u"1.10"_s);
                j.setBase(m_base);
                for (int i = 0;; ++i) {
                    JournalChange c{QDateTime::currentDateTimeUtc(), {}, {}};
                    c.inserted.append({i, sampleLedger(1, i % 7).record(0)});
                    if (!j.appendChange(c))
                        ::_exit(3);
                    const int done = i + 1;
                    if (::write(pipeFds[1], &done, sizeof done) != sizeof done)
                        ::_exit(4);
                }
            }
            ::close(pipeFds[1]);
            int confirmed = 0, n = 0;
            QCOMPARE(::read(pipeFds[0], &confirmed, sizeof confirmed), ssize_t(sizeof confirmed));
            QTest::qWait((round * 37) % 60);
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            while (::read(pipeFds[0], &n, sizeof n) == sizeof n)
                confirmed = n;
            ::close(pipeFds[0]);
            const QStringList left = Journal::findLeftOver(folder);
            QCOMPARE(left.size(), 1);
            const Journal::Loaded l = Journal::load(left[0]);
            QVERIFY(l.ok() && !l.damaged);
            QVERIFY2(l.changes.size() >= confirmed && l.changes.size() <= confirmed + 1,
                     qPrintable(u"%1 of %2"_s.arg(l.changes.size()).arg(confirmed)));
            for (int i = 0; i < l.changes.size(); ++i)
                QCOMPARE(l.changes[i].inserted.value(0).row, i);
            recoveredInAll += int(l.changes.size());
            QVERIFY(Journal::remove(left[0]));
        }
        qInfo("kill loop: 12 kills, %d changes recovered, none lost", recoveredInAll);
    }

    // The file changed since the journal was written: replay stops and says where.
    void replayOnAnotherFile()
    {
        JournalChange removeLast{QDateTime::currentDateTimeUtc(), {39}, {}};
        Ledger small;
        small.replace(sampleLedger(10));
        Journal::ReplayResult r = Journal::replay({removeLast}, small);
        QVERIFY(!r.ok);
        QCOMPARE(r.applied, 0);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(small.store().size(), 10);

        JournalChange insert{QDateTime::currentDateTimeUtc(), {}, {}};
        PlayRecord late = sampleLedger(1).record(0);
        late.field(Ymd) = u"00/12/31"_s;
        insert.inserted.append({3, late}); // would go last in this diary
        r = Journal::replay({JournalChange{QDateTime::currentDateTimeUtc(), {0}, {}}, insert},
                            small);
        QCOMPARE(r.applied, 1);
        QVERIFY(!r.ok);
        QCOMPARE(small.store().size(), 9);
    }

private:
    std::unique_ptr<QTemporaryDir> m_tmp; // a fresh folder for each test
    QString m_base;
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
