#include "FrmRestore.h"

#include "ui/WindowPlacement.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rokutama {

using namespace Qt::StringLiterals;

FrmRestore::FrmRestore(const QString& dataFile, const QList<Backups::Generation>& generations,
                       QWidget* parent)
    : QDialog(parent), m_generations(generations)
{
    setObjectName(u"FrmRestore"_s);
    setWindowTitle(u"バックアップから復元"_s);
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(
        u"「%1」の保存されていた版です。開いた版は、保存するまでファイルには書かれません。"_s.arg(
            QFileInfo(dataFile).fileName()),
        this);
    caption->setWordWrap(true);
    layout->addWidget(caption);

    m_table = new QTableWidget(int(generations.size()), 3, this);
    m_table->setAccessibleName(u"バックアップの一覧"_s);
    m_table->setHorizontalHeaderLabels({u"保存した日時"_s, u"件数"_s, u"年計"_s});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    for (int row = 0; row < int(generations.size()); ++row) {
        const Backups::Summary summary = Backups::summarize(generations[row].path);
        auto* time = new QTableWidgetItem(
            japanese.toString(generations[row].time, u"yyyy/MM/dd HH:mm:ss"_s));
        auto* entries = new QTableWidgetItem(
            summary.read ? QString::number(summary.entries) + u"件"_s : u"読めません"_s);
        auto* total = new QTableWidgetItem(summary.read ? summary.yearTotal : summary.problem);
        entries->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, 0, time);
        m_table->setItem(row, 1, entries);
        m_table->setItem(row, 2, total);
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    if (!generations.isEmpty())
        m_table->selectRow(0);
    layout->addWidget(m_table);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* open = buttons->addButton(u"開く"_s, QDialogButtonBox::AcceptRole);
    open->setObjectName(u"open"_s);
    buttons->addButton(u"キャンセル"_s, QDialogButtonBox::RejectRole)->setObjectName(u"cancel"_s);
    open->setEnabled(!generations.isEmpty());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(520, 320);
    centreOnScreen(this);
}

QString FrmRestore::chosen() const
{
    if (result() != QDialog::Accepted)
        return {};
    const int row = m_table->currentRow();
    return row >= 0 && row < m_generations.size() ? m_generations[row].path : QString();
}

} // namespace rokutama
