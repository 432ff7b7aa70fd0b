#pragma once

#include <QIcon>
#include <QIconEngine>

#include <functional>

namespace rokutama {

// An icon that is made only when it is first drawn or measured: until then it holds the
// function that makes it. Every question is then answered by the icon made, except whether
// it is null: it never is, for it is made from pictures the program has.
class DeferredIconEngine : public QIconEngine {
public:
    using Maker = std::function<QIcon()>;

    explicit DeferredIconEngine(Maker make);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QIconEngine* clone() const override;

    // Whether the icon has been made; for tests.
    bool isMade() const { return m_made; }

private:
    const QIcon& icon();

    Maker m_make;
    QIcon m_icon;
    bool m_made = false;
};

} // namespace rokutama
