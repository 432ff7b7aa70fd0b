#pragma once

#include <QGroupBox>
#include <QLine>
#include <QList>

namespace rokutama {

// A group frame with ruled lines drawn inside it, under its controls.
class RuledFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit RuledFrame(const QString& title, QWidget* parent = nullptr);

    // Lines in twips, relative to the frame.
    void setRules(const QList<QLine>& twipsLines);
    QList<QLine> rules() const { return m_rules; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QLine> m_rules;
};

} // namespace rokutama
