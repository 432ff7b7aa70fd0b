#pragma once

#include "storage/DataFile.h"

#include <QPointer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace rokutama {

// A modal progress dialog for a long read or save, labelled with the file's name. It stays
// hidden unless the work takes longer than half a second; it cannot be cancelled.
class FileProgress {
public:
    static constexpr int MinimumDurationMs = 500;

    FileProgress(QWidget* parent, const QString& path);
    ~FileProgress();
    FileProgress(const FileProgress&) = delete;
    FileProgress& operator=(const FileProgress&) = delete;

    // The callback to hand to the reader or the writer.
    DataFile::Progress callback();

    // The dialog, once the work has reported progress; for tests.
    QProgressDialog* dialog() const { return m_dialog.get(); }

private:
    void report(qint64 done, qint64 total);

    QWidget* m_parent;
    QString m_label;
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace rokutama
