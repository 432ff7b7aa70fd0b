#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

namespace rokutama {

// Files dropped from a file manager anywhere on a window, over any of its boxes too, go to the
// window: a box never takes a dropped file's name as text. Text dropped into a box is the box's
// own business.
class FileDrop : public QObject {
    Q_OBJECT
public:
    FileDrop(QWidget* window, std::function<void(const QString& path)> open);

    // The first local file a drag carries, or the empty text.
    static QString localFile(const QMimeData* mime);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<void(const QString&)> m_open;
};

} // namespace rokutama
