#include "EndSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace rokutama {

namespace {

int pipeEnds[2] = {-1, -1};
constexpr int Taken[] = {SIGTERM, SIGHUP};

extern "C" void onEndSignal(int signal)
{
    const int saved = errno;
    const char number = char(signal);
    (void)!::write(pipeEnds[1], &number, 1);
    errno = saved;
}

} // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent)
{
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::take);
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : Taken)
        ::sigaction(signal, &action, nullptr);
}

EndSignals::~EndSignals()
{
    if (!m_notifier)
        return;
    for (const int signal : Taken)
        std::signal(signal, SIG_DFL);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void EndSignals::take()
{
    char number = 0;
    while (::read(pipeEnds[0], &number, 1) == 1) {
        if (m_received == 0)
            m_received = number;
    }
    // Every event loop ends, those of open message boxes too, and none starts again until the
    // main one has returned; no window is closed, so no exit question is asked and the journal
    // is not discarded.
    if (m_received != 0)
        QCoreApplication::exit(128 + m_received);
}

void EndSignals::endBy(int signal)
{
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace rokutama
