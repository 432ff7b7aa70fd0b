#include "FileProgress.h"

#include "ui/Prompts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>

namespace rokutama {

namespace {

int activeCount = 0;
FileProgress::SlowDevice slowDevice;

// The events by which a user asks for something.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

FileProgress::FileProgress(QWidget* parent, const QString& path, Prompts* prompts)
    : m_parent(parent), m_label(QFileInfo(path).fileName()), m_prompts(prompts)
{
    // A count rather than a flag: with two objects alive, active() stays true until both are
    // destroyed.
    ++activeCount;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

FileProgress::~FileProgress()
{
    // The filter needs no removal here, as Qt drops a destroyed QObject from the filter lists.
    --activeCount;
}

bool FileProgress::active()
{
    return activeCount > 0;
}

void FileProgress::setSlowDevice(SlowDevice hook)
{
    slowDevice = std::move(hook);
}

bool FileProgress::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && m_dialog && watched == m_dialog.get())
        m_drawn = true;
    if (!isInput(event->type()))
        return QObject::eventFilter(watched, event);
    // Only a request from outside (the window system, the user) is refused: a window the
    // program itself closes while reading or writing still closes.
    if (event->type() == QEvent::Close && !event->spontaneous())
        return false;
    event->ignore();
    const bool asked = event->type() == QEvent::KeyPress ||
                       event->type() == QEvent::MouseButtonPress ||
                       event->type() == QEvent::NonClientAreaMouseButtonPress;
    if (asked && m_prompts && watched->isWidgetType())
        m_prompts->beep();
    return true;
}

DataFile::Progress FileProgress::callback()
{
    // The callback captures this object, so it must not be called after the object is destroyed.
    return [this](qint64 done, qint64 total) { report(done, total); };
}

void FileProgress::report(qint64 done, qint64 total)
{
    static constexpr int Steps = 1000;
    if (!m_dialog) {
        m_dialog = std::make_unique<QProgressDialog>(m_label, QString(), 0, Steps, m_parent);
        m_dialog->setWindowTitle(QStringLiteral("ロクタマ"));
        // No close button: the work cannot be called off half-way.
        m_dialog->setWindowFlags(
            (m_dialog->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
            ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(MinimumDurationMs);
        m_dialog->setAutoClose(true);
        m_dialog->setAutoReset(true);
        m_dialog->setValue(0);
    }
    const int step = total > 0
                         ? static_cast<int>(qBound(qint64(0), done * Steps / total, qint64(Steps)))
                         : Steps;
    m_dialog->setValue(step);
    if (m_dialog->isVisible() && !m_drawn)
        drawShownDialog();
    if (slowDevice)
        slowDevice(*this);
}

// The dialog has just been shown, by setValue, while this thread is busy with the work: the
// window system asks for its contents with events that would wait until the next report
// (seconds apart on a slow disk), and the window would stay empty until then. They are taken
// now, the user's input still left out.
void FileProgress::drawShownDialog()
{
    static constexpr int LongestWaitMs = 1000;
    const QDeadlineTimer deadline(LongestWaitMs);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (m_drawn || deadline.hasExpired())
            return;
        QThread::msleep(1);
    }
}

} // namespace rokutama
