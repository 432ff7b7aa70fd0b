#include "FrmHelp.h"

#include "ProgramIcon.h"
#include "ui/WindowPlacement.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace rokutama {

QStringList FrmHelp::helpLines()
{
    return {
        u"【前提条件】"_s,
        u""_s,
        u"\u3000１．データファイルは１年間のデータをひとつのファイルとして作成してください。"_s,
        u""_s,
        u"【使用方法】"_s,
        u""_s,
        u"\u3000１．日付（自動設定）、投資額、換金額等を入力し登録ボタンを押します。"_s,
        u"\u3000\u3000\u3000月別の収支、年の収支が即時計算され、表示されます。"_s,
        u"\u3000\u3000\u3000店名および機種名については、新規に入力する場合は直接入力してください。\u3000"_s,
        u"\u3000\u3000\u3000すでに、入力済みの場合はｺﾝﾎﾞﾎﾞｯｸｽ内より選択してください。\u3000"_s,
        u""_s,
        u"\u3000２．データの修正を行う場合はデータ一覧内の日付をクリックしてください。"_s,
        u"\u3000\u3000\u3000入力エリアに選択されたデータが表示されます。"_s,
        u""_s,
        u"\u3000\u3000\u3000※データの修正・削除は、ALLのTABに表示されている一覧から行ってください。"_s,
        u"      \u3000削除は複数行の指定が可能です。"_s,
        u""_s,
        u"【店名および機種名について】\u3000"_s,
        u""_s,
        u"\u3000１．店名や機種名（ｺﾝﾎﾞﾎﾞｯｸｽ内）はデータを保存する毎に更新されます。"_s,
        u"\u3000\u3000\u3000修正を行いたい場合は、\"parafile\"をメモ帳で開いて行ってください。"_s,
    };
}

QString FrmHelp::helpText()
{
    QString text;
    for (const QString& line : helpLines())
        text += line + u"\r\n"_s;
    return text;
}

FrmHelp::FrmHelp(QWidget* owner) : ProgramDialog(nullptr)
{
    // A window of its own, not one kept in front of the owner: the user may bring the main
    // window in front of it. It goes when its owner goes.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
    setObjectName(u"FrmHelp"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(u"使用方法"_s);
    setWindowIcon(programIcon());
    setFixedSize(twips(7170), twips(4155));

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(u"Text1"_s);
    m_text->setGeometry(twipsRect(120, 120, 6915, 3435));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette face = m_text->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    m_text->setPalette(face);
    m_text->setPlainText(helpText());
    m_text->setAccessibleName(u"使用方法の説明"_s);
    m_text->installEventFilter(this);

    m_okButton = placeButton(u"CmdOK"_s, u"OK"_s, twipsRect(3120, 3720, 1095, 375), this);
    m_okButton->setDefault(true);

    setTabOrder(m_text, m_okButton);
    m_text->setFocus();

    connect(m_okButton, &QPushButton::clicked, this, &QWidget::close);
}

// Enter presses OK even while the text box has the focus.
bool FrmHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_okButton->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace rokutama
