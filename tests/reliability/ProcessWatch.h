#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QThread>

// Watching a process the tests started: whether it has settled into its event loop.
namespace rokutama::testing {

// CPU time used so far by a process, in clock ticks; -1 when it is gone.
inline qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// Waits until a process has used no CPU for a while: it sits in an event loop, waiting for
// input. A process that ends meanwhile gives `ifEnded`; one still busy after `timeoutMs`, false.
inline bool waitUntilIdle(qint64 pid, int timeoutMs, bool ifEnded)
{
    QDeadlineTimer deadline(timeoutMs);
    qint64 last = -2;
    int quiet = 0;
    while (!deadline.hasExpired()) {
        const qint64 now = cpuTicks(pid);
        if (now < 0)
            return ifEnded;
        quiet = now == last ? quiet + 1 : 0;
        if (quiet >= 3)
            return true;
        last = now;
        QThread::msleep(100);
    }
    return false;
}

} // namespace rokutama::testing
