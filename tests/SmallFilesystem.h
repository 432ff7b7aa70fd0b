#pragma once

// A tiny file system of its own (a tmpfs) mounted on a folder, for tests of a full disk or a
// read-only one. Mounting needs root: as root (CI) it is mounted at once; as another user the
// test function runs again in a user namespace, where the process is root enough to mount a
// tmpfs (ROKUTAMA_TEST_IN_NAMESPACE); where neither works the test is skipped.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>

#include <cerrno>
#include <sys/mount.h>
#include <unistd.h>

namespace rokutama::testing {

class SmallFilesystem {
public:
    explicit SmallFilesystem(const QString& folder, const char* size = "size=64k")
        : m_folder(QFile::encodeName(folder))
    {
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, size) == 0;
        m_error = errno;
    }
    ~SmallFilesystem()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool mounted() const { return m_mounted; }
    int error() const { return m_error; }
    bool grow() { return remount(MS_REMOUNT, "size=4m"); }
    bool makeReadOnly() { return remount(MS_REMOUNT | MS_RDONLY, nullptr); }
    // Writes a file in `folder` (on this file system) until nothing more fits.
    static void fillUp(const QString& folder)
    {
        QFile filler(folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {
        }
    }

private:
    bool remount(unsigned long flags, const char* options)
    {
        return ::mount("tmpfs", m_folder.constData(), "tmpfs", flags, options) == 0;
    }
    QByteArray m_folder;
    bool m_mounted = false;
    int m_error = 0;
};

// Whether this process may mount a file system (root, or root in a user namespace).
inline bool canMount()
{
    return ::geteuid() == 0;
}

// When not root: runs the current test function (and data row) again in a user namespace and
// takes its outcome; the calling test function then returns.
inline void runInUserNamespace(const char* function)
{
    if (qEnvironmentVariableIsSet("ROKUTAMA_TEST_IN_NAMESPACE"))
        QSKIP("no root in the user namespace either");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ROKUTAMA_TEST_IN_NAMESPACE"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QString test = QString::fromLatin1(function);
    if (QTest::currentDataTag())
        test += QLatin1Char(':') + QString::fromLatin1(QTest::currentDataTag());
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QCoreApplication::applicationFilePath(), test});
    if (!child.waitForStarted())
        QSKIP("not root, and unshare cannot be started");
    QVERIFY(child.waitForFinished(120000));
    const QByteArray out = child.readAll();
    if (out.contains("unshare failed") || out.contains("unshare:"))
        QSKIP(qPrintable(QStringLiteral("not root, and no user namespace: ") +
                         QString::fromLocal8Bit(out)));
    if (out.contains("SKIP"))
        QSKIP(out.constData());
    QVERIFY2(child.exitCode() == 0, out.constData());
}

} // namespace rokutama::testing
