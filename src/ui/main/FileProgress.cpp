#include "FileProgress.h"

#include <QFileInfo>
#include <QProgressDialog>

namespace rokutama {

FileProgress::FileProgress(QWidget* parent, const QString& path)
    : m_parent(parent), m_label(QFileInfo(path).fileName())
{
}

FileProgress::~FileProgress() = default;

DataFile::Progress FileProgress::callback()
{
    return [this](qint64 done, qint64 total) { report(done, total); };
}

void FileProgress::report(qint64 done, qint64 total)
{
    static constexpr int Steps = 1000;
    if (!m_dialog) {
        m_dialog = std::make_unique<QProgressDialog>(m_label, QString(), 0, Steps, m_parent);
        m_dialog->setWindowTitle(QStringLiteral("ロクタマ"));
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
}

} // namespace rokutama
