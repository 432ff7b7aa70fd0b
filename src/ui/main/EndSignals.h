#pragma once

#include <QObject>

class QSocketNotifier;

namespace rokutama {

// SIGTERM and SIGHUP (a desktop that logs out ends its programs so) end the program as a
// crash would for the diary, but tidily: the event loop ends without the exit question, the
// journal of unsaved changes stays for the next start to offer, and every lock is given up as
// the windows and the locks go away. The signal handler only writes the signal's number to a
// pipe; a socket notifier reads it on the event loop's thread, where Qt may be called.
//
// One at a time; the handlers are the system's again when it goes.
class EndSignals : public QObject {
    Q_OBJECT
public:
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // The signal that ended the run; 0 while none came.
    int received() const { return m_received; }

    // Ends the process by the signal that ended the run, with the system's own handling (so
    // that whoever started it learns how it ended). Call once the windows and locks are gone.
    static void endBy(int signal);

private:
    void take();

    QSocketNotifier* m_notifier = nullptr;
    int m_received = 0;
};

} // namespace rokutama
