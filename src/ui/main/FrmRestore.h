#pragma once

#include "storage/Backups.h"

#include <QDialog>

class QTableWidget;

namespace rokutama {

// バックアップから復元: the generations of the open data file, newest first, with the time of
// the save that kept each, its entries and its year total; the one chosen is opened.
class FrmRestore : public QDialog {
    Q_OBJECT
public:
    FrmRestore(const QString& dataFile, const QList<Backups::Generation>& generations,
               QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    // The generation chosen, once the window was closed with 開く; else empty.
    QString chosen() const;

private:
    QTableWidget* m_table;
    QList<Backups::Generation> m_generations;
};

} // namespace rokutama
