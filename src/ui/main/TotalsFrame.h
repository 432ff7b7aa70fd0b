#pragma once

#include <QWidget>

namespace rokutama {

// A group frame: an etched border with its caption set into the top line. To assistive
// technology it is a group named by that caption.
class TotalsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TotalsFrame(const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
};

} // namespace rokutama
