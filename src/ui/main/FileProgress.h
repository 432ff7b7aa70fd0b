#pragma once

#include "storage/DataFile.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace rokutama {

class Prompts;

// The time of a long read or save. While it lasts the program takes no input at all: no key,
// click, shortcut, drop or request to close reaches any of its windows (a key or a click is
// answered with the beep), so nothing can change the diary or start another command while the
// file is being read or written. When the work takes longer than half a second a progress
// dialog, labelled with the file's name, shows how far it has come, drawn the moment it shows;
// it cannot be dismissed.
class FileProgress : public QObject {
    Q_OBJECT
public:
    static constexpr int MinimumDurationMs = 500;

    FileProgress(QWidget* parent, const QString& path, Prompts* prompts = nullptr);
    ~FileProgress() override;
    FileProgress(const FileProgress&) = delete;
    FileProgress& operator=(const FileProgress&) = delete;

    // The callback to hand to the reader or the writer.
    DataFile::Progress callback();

    // The dialog, once the work has reported progress; for tests.
    QProgressDialog* dialog() const { return m_dialog.get(); }

    // Whether a read or a save is under way anywhere in the program.
    static bool active();

    // Tests only: called at every report of progress, as a slow disk would let time pass.
    using SlowDevice = std::function<void(FileProgress&)>;
    static void setSlowDevice(SlowDevice hook);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(qint64 done, qint64 total);
    void drawShownDialog();

    QWidget* m_parent;
    QString m_label;
    Prompts* m_prompts;
    std::unique_ptr<QProgressDialog> m_dialog;
    bool m_drawn = false; // the dialog has been painted since it was shown
};

} // namespace rokutama
