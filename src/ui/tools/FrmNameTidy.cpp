#include "FrmNameTidy.h"

#include "ledger/LedgerStore.h"
#include "ledger/PlayRecord.h"
#include "storage/Cp932.h"
#include "ui/Fonts.h"
#include "ui/MessageTitles.h"
#include "ui/Prompts.h"
#include "ui/WindowPlacement.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

enum Column { NameColumn, EntriesColumn, DaysColumn, ListedColumn, AlikeColumn, Columns };

QString kindName(int kind)
{
    return kind == 0 ? u"店名"_s : u"機種名"_s;
}

} // namespace

FrmNameTidy::FrmNameTidy(Prompts& prompts, const LedgerStore& entries, const QStringList& shops,
                         const QStringList& models, QWidget* parent)
    : QDialog(parent), m_prompts(prompts), m_tables{NameTable(entries, Tenmei, shops),
                                                    NameTable(entries, Kishu, models)}
{
    setObjectName(u"FrmNameTidy"_s);
    setWindowTitle(u"店名・機種名の整理"_s);
    setFont(Fonts::windowFont());
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* note =
        new QLabel(u"件数・日数は開いている日記の記録の数です。「似た名前」は、全角と半角、"
                   u"大文字と小文字、前後の空白を除くと同じになる名前です。"_s,
                   this);
    note->setWordWrap(true);
    layout->addWidget(note);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"kinds"_s);
    m_tabs->setAccessibleName(u"店名と機種名"_s);
    for (int k = 0; k < 2; ++k) {
        auto* view = new QTableWidget(0, Columns, m_tabs);
        view->setObjectName(k == 0 ? u"shopTable"_s : u"modelTable"_s);
        view->setAccessibleName(k == 0 ? u"店名の一覧"_s : u"機種名の一覧"_s);
        view->setHorizontalHeaderLabels(
            {kindName(k), u"件数"_s, u"日数"_s, u"リスト"_s, u"似た名前"_s});
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
        connect(view, &QTableWidget::itemSelectionChanged, this, &FrmNameTidy::takeChosenName);
        m_views[std::size_t(k)] = view;
        m_tabs->addTab(view, k == 0 ? u"店名(&S)"_s : u"機種名(&K)"_s);
        showNames(k);
    }
    layout->addWidget(m_tabs, 1);

    auto* editRow = new QHBoxLayout;
    auto* caption = new QLabel(u"新しい名前(&N)"_s, this);
    m_newName = new QLineEdit(this);
    m_newName->setObjectName(u"newName"_s);
    m_newName->setAccessibleName(u"新しい名前"_s);
    caption->setBuddy(m_newName);
    editRow->addWidget(caption);
    editRow->addWidget(m_newName, 1);
    layout->addLayout(editRow);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& text, void (FrmNameTidy::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button("rename", u"名前を変更(&R)"_s, &FrmNameTidy::renameChosen);
    button("merge", u"選んだ名前をまとめる(&M)"_s, &FrmNameTidy::mergeChosen);
    button("remove", u"リストから外す(&D)"_s, &FrmNameTidy::removeChosen);
    button("moveUp", u"上へ(&U)"_s, &FrmNameTidy::moveChosenUp);
    button("moveDown", u"下へ(&W)"_s, &FrmNameTidy::moveChosenDown);
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(u"適用"_s);
    box->button(QDialogButtonBox::Ok)->setObjectName(u"apply"_s);
    box->button(QDialogButtonBox::Cancel)->setText(u"キャンセル"_s);
    box->button(QDialogButtonBox::Cancel)->setObjectName(u"cancel"_s);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);

    resize(twips(9000), twips(6000));
}

int FrmNameTidy::kind() const
{
    return m_tabs->currentIndex() == 1 ? 1 : 0;
}

QList<qsizetype> FrmNameTidy::chosenRows() const
{
    QList<qsizetype> rows;
    for (const QModelIndex& index : table(kind())->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void FrmNameTidy::tell(const QString& text)
{
    m_prompts.ok(this, text, MessageTitles::error(), Prompts::Icon::Exclamation);
}

std::optional<QString> FrmNameTidy::typedName()
{
    const QString name = Cp932::withLookalikes(m_newName->text());
    if (name.trimmed().isEmpty()) {
        tell(u"新しい名前を入力してください。"_s);
    } else if (Cp932::firstUnstorable(name) >= 0) {
        tell(u"「%1」には、ファイルに書けない文字が含まれています。"_s.arg(name));
    } else if (name == u"店名ファイル"_s || name == u"機種ファイル"_s) {
        tell(u"「%1」は名前の一覧の区切りなので、名前にはできません。"_s.arg(name));
    } else {
        return name;
    }
    m_newName->setFocus();
    return std::nullopt;
}

void FrmNameTidy::renameChosen()
{
    const QList<qsizetype> rows = chosenRows();
    if (rows.size() != 1) {
        tell(u"名前を変えるときは、名前を一つだけ選んでください。"_s);
        return;
    }
    const std::optional<QString> to = typedName();
    if (!to)
        return;
    NameTable& names = m_tables[std::size_t(kind())];
    const QString from = names.rows()[rows[0]].name;
    switch (names.rename(rows[0], *to)) {
    case NameEditError::None:
        break;
    case NameEditError::SameName:
        tell(u"名前が変わっていません。"_s);
        return;
    case NameEditError::Exists:
        // Two names for one thing: renaming one to the other is merging them, once asked.
        if (m_prompts.message(
                this, u"「%1」はすでにあります。「%2」を「%1」にまとめますか？"_s.arg(*to, from),
                MessageTitles::error(), Prompts::Icon::Question, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No) != QMessageBox::Yes)
            return;
        names.merge(rows, *to);
        break;
    default:
        return;
    }
    showNames(kind(), *to);
}

void FrmNameTidy::mergeChosen()
{
    const QList<qsizetype> rows = chosenRows();
    if (rows.isEmpty()) {
        tell(u"まとめる名前を選んでください。"_s);
        return;
    }
    const std::optional<QString> into = typedName();
    if (!into)
        return;
    if (m_tables[std::size_t(kind())].merge(rows, *into) == NameEditError::SameName) {
        tell(u"「%1」を「%1」自身にはまとめられません。"
             u"まとめるほかの名前もいっしょに選んでください。"_s.arg(*into));
        return;
    }
    showNames(kind(), *into);
}

void FrmNameTidy::removeChosen()
{
    const QList<qsizetype> rows = chosenRows();
    if (rows.isEmpty()) {
        tell(u"リストから外す名前を選んでください。"_s);
        return;
    }
    NameTable& names = m_tables[std::size_t(kind())];
    // Every chosen name must be unused, or none is removed.
    for (const qsizetype row : rows) {
        const NameRow& name = names.rows()[row];
        if (name.entries > 0) {
            tell(u"「%1」は%2件の記録（%3日）で使われているので、リストから外せません。"
                 u"外すときは、先にほかの名前にまとめてください。"_s.arg(name.name)
                     .arg(name.entries)
                     .arg(name.days));
            return;
        }
    }
    for (qsizetype k = rows.size() - 1; k >= 0; --k)
        names.remove(rows[k]);
    showNames(kind());
}

void FrmNameTidy::moveChosen(int step)
{
    const QList<qsizetype> rows = chosenRows();
    if (rows.size() != 1) {
        tell(u"並べ替える名前を一つだけ選んでください。"_s);
        return;
    }
    NameTable& names = m_tables[std::size_t(kind())];
    const QString name = names.rows()[rows[0]].name;
    switch (names.move(rows[0], step)) {
    case NameEditError::None:
        showNames(kind(), name);
        break;
    case NameEditError::NotListed:
        tell(u"「%1」はリストにない名前なので、並べ替えられません。"_s.arg(name));
        break;
    default:
        m_prompts.beep(); // already first or last
        break;
    }
}

void FrmNameTidy::showNames(int k, const QString& chosen)
{
    QTableWidget* view = m_views[std::size_t(k)];
    const QList<NameRow>& rows = m_tables[std::size_t(k)].rows();
    view->blockSignals(true);
    view->clearSelection();
    view->setRowCount(int(rows.size()));
    int chosenRow = -1;
    for (int r = 0; r < rows.size(); ++r) {
        const NameRow& row = rows[r];
        const QString texts[Columns] = {
            row.name, QString::number(row.entries), QString::number(row.days),
            row.listed ? u"あり"_s : u"なし"_s,
            row.alike.isEmpty() ? QString()
                                : u"似た名前: 「"_s + row.alike.join(u"」「"_s) + u'」'};
        for (int c = 0; c < Columns; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c == EntriesColumn || c == DaysColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            view->setItem(r, c, item);
        }
        if (!chosen.isEmpty() && row.name == chosen)
            chosenRow = r;
    }
    view->resizeColumnsToContents();
    if (chosenRow >= 0) {
        view->selectRow(chosenRow);
        view->scrollToItem(view->item(chosenRow, 0));
    }
    view->blockSignals(false);
}

void FrmNameTidy::takeChosenName()
{
    const QList<qsizetype> rows = chosenRows();
    if (!rows.isEmpty())
        m_newName->setText(m_tables[std::size_t(kind())].rows()[rows[0]].name);
}

} // namespace rokutama
