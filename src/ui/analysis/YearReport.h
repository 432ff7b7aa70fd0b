#pragma once

#include "ledger/DiaryFigures.h"

#include <QImage>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPrinter;
class QTextDocument;

namespace rokutama {

class Ledger;
class Prompts;

// The year of the diary as a printed report for A4 paper: the totals of each month and of the
// year, the balance chart as 収支グラフ draws it, the figures by shop and by model as 統計
// shows them, and the twelve months of the calendar with each day played and its balance.
// The figures are the diary's own (FiguresCache); the pages are a text document of tables in
// the program's font, with the chart as a picture.
class YearReport {
public:
    YearReport(const Ledger& ledger, Prompts& prompts, const QString& dataFile = {});
    ~YearReport();

    // Whether the diary has a day played to report.
    bool isEmpty() const;
    int year() const;
    const QTextDocument& document() const { return *m_document; }
    // Lays the report out on the printer's pages, A4 or whatever the printer has. False when
    // the printer could not be painted on (its file cannot be written, another painter holds
    // it) or was left in error, with what was seen in `why` when there is more to say.
    bool print(QPrinter* printer, QString& why) const;

    // The report as a PDF file at `path`, A4: written whole or not at all, a file there
    // before kept when writing fails. False, with the reason in `why`, when it could not be.
    bool writePdf(const QString& path, QString& why) const;

private:
    void print(QPagedPaintDevice* device) const;
    QString html() const;
    QString monthsTable() const;
    QString namedTable(const QString& nameTitle, const QList<NamedFigures>& named) const;
    QString calendar(int firstMonth) const;
    QString monthCalendar(int month) const;
    static QImage chartPicture(const Ledger& ledger, Prompts& prompts);

    std::shared_ptr<const DiaryFigures> m_figures;
    QString m_dataFile;
    std::unique_ptr<QTextDocument> m_document;
};

} // namespace rokutama
