#include "FrmManual.h"

#include "ProgramIcon.h"
#include "ui/WindowPlacement.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {
QPointer<FrmManual> shown; // the one manual window, while it is open
} // namespace

QUrl FrmManual::manualUrl()
{
    return QUrl(u"qrc:/manual/manual.html"_s);
}

FrmManual* FrmManual::showFor(QWidget* owner)
{
    if (!shown)
        shown = new FrmManual(owner);
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

FrmManual::FrmManual(QWidget* owner) : QWidget(nullptr, Qt::Window)
{
    // Like the usage help: not kept in front of its owner, and gone when the owner goes.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
    setObjectName(u"FrmManual"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"詳しい使い方"_s);
    setWindowIcon(programIcon());
    resize(twips(10500), twips(9000));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(u"manual"_s);
    m_browser->setAccessibleName(u"詳しい使い方の説明"_s);
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    m_browser->setSource(manualUrl(), QTextDocument::HtmlResource);

    auto* buttons = new QDialogButtonBox(this);
    m_close = buttons->addButton(u"閉じる"_s, QDialogButtonBox::RejectRole);
    m_close->setObjectName(u"close"_s);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);
    m_browser->setFocus();
    centreOnScreen(this);
}

void FrmManual::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace rokutama
