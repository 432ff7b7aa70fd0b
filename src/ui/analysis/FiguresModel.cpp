#include "FiguresModel.h"

#include "ledger/FigureTexts.h"
#include "ui/Ink.h"

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include <limits>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

// A figure that is not there sorts before every number.
QVariant orLowest(std::optional<double> v)
{
    return v ? *v : -std::numeric_limits<double>::infinity();
}

QVariant sortValue(const Figures& f, int column)
{
    switch (column) {
    case FiguresModel::Days:
        return f.days;
    case FiguresModel::Entries:
        return f.entries;
    case FiguresModel::Wins:
        return f.wins;
    case FiguresModel::Losses:
        return f.losses;
    case FiguresModel::Draws:
        return f.draws;
    case FiguresModel::WinRate:
        return orLowest(f.winRate());
    case FiguresModel::Invested:
        return f.invested;
    case FiguresModel::Exchanged:
        return f.exchanged;
    case FiguresModel::Balance:
        return f.balance;
    case FiguresModel::RecoveryRate:
        return orLowest(f.recoveryRate());
    case FiguresModel::Average:
        return orLowest(f.averageBalance());
    case FiguresModel::BestDay:
        return f.bestDay ? QVariant(f.bestDay->balance) : QVariant(qint64(0));
    case FiguresModel::WorstDay:
        return f.worstDay ? QVariant(f.worstDay->balance) : QVariant(qint64(0));
    case FiguresModel::WinRun:
        return f.longestWinRun;
    case FiguresModel::LossRun:
        return f.longestLossRun;
    default:
        return {};
    }
}

} // namespace

FiguresModel::FiguresModel(const QString& nameHeader, QObject* parent)
    : QAbstractTableModel(parent), m_nameHeader(nameHeader)
{
}

void FiguresModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_texts.clear();
    m_texts.resize(m_rows.size() * ColumnCount);
    endResetModel();
}

int FiguresModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int FiguresModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString FiguresModel::columnTitle(int column)
{
    static const QString titles[ColumnCount] = {
        {},
        u"日数"_s,
        u"件数"_s,
        u"勝ち"_s,
        u"負け"_s,
        u"引分"_s,
        u"勝率"_s,
        u"投資合計"_s,
        u"回収合計"_s,
        u"収支合計"_s,
        u"回収率"_s,
        u"平均収支"_s,
        u"最大勝ち"_s,
        u"最大負け"_s,
        u"最長連勝"_s,
        u"最長連敗"_s,
    };
    return column >= 0 && column < ColumnCount ? titles[column] : QString();
}

bool FiguresModel::isNegative(const Figures& f, int column)
{
    switch (column) {
    case Balance:
        return f.balance < 0;
    case Average:
        return f.averageBalance().value_or(0) < -0.5;
    case WorstDay:
        return f.worstDay.has_value();
    default:
        return false;
    }
}

QString FiguresModel::text(const Figures& f, int column)
{
    switch (column) {
    case Days:
        return QString::number(f.days);
    case Entries:
        return QString::number(f.entries);
    case Wins:
        return QString::number(f.wins);
    case Losses:
        return QString::number(f.losses);
    case Draws:
        return QString::number(f.draws);
    case WinRate:
        return FigureTexts::percent(f.winRate());
    case Invested:
        return FigureTexts::money(f.invested);
    case Exchanged:
        return FigureTexts::money(f.exchanged);
    case Balance:
        return FigureTexts::money(f.balance);
    case RecoveryRate:
        return FigureTexts::percent(f.recoveryRate());
    case Average:
        return FigureTexts::average(f.averageBalance());
    case BestDay:
        return FigureTexts::day(f.bestDay);
    case WorstDay:
        return FigureTexts::day(f.worstDay);
    case WinRun:
        return QString::number(f.longestWinRun);
    case LossRun:
        return QString::number(f.longestLossRun);
    default:
        return {};
    }
}

QVariant FiguresModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        if (column == Name)
            return row.name;
        if (column < 0 || column >= ColumnCount)
            return QString();
        const qsizetype at = qsizetype(index.row()) * ColumnCount + column;
        if (!m_texts[at])
            m_texts[at] = text(row.figures, column);
        return *m_texts[at];
    }
    case Qt::UserRole:
        return column == Name ? QVariant(index.row()) : sortValue(row.figures, column);
    case Qt::TextAlignmentRole:
        return column == Name ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                              : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (isNegative(row.figures, column))
            return QBrush(
                Ink::readableOn(Qt::red, QGuiApplication::palette().color(QPalette::Base)));
        return {};
    default:
        return {};
    }
}

QVariant FiguresModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == Name ? m_nameHeader : columnTitle(section);
}

} // namespace rokutama
