#pragma once

#include "ledger/Figures.h"

#include <QAbstractTableModel>
#include <QList>

#include <optional>

namespace rokutama {

// The figures of several groups (shops, models, weekdays, months) as a table: a row per group,
// a column per figure. Amounts are "#,#", right-aligned, red when negative; Qt::UserRole gives
// each cell's value for sorting (for the name column, the group's own order).
class FiguresModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Name,
        Days,
        Entries,
        Wins,
        Losses,
        Draws,
        WinRate,
        Invested,
        Exchanged,
        Balance,
        RecoveryRate,
        Average,
        BestDay,
        WorstDay,
        WinRun,
        LossRun,
        ColumnCount
    };

    struct Row {
        QString name;
        Figures figures;
    };

    explicit FiguresModel(const QString& nameHeader, QObject* parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    static QString columnTitle(int column);
    static QString text(const Figures& f, int column);
    // Whether the figure of `column` is shown in red: a loss.
    static bool isNegative(const Figures& f, int column);

private:
    QString m_nameHeader;
    QList<Row> m_rows;
    // Each cell's text, made when it is first asked for: measuring a column and painting its
    // cells ask for the same texts.
    mutable QList<std::optional<QString>> m_texts;
};

} // namespace rokutama
