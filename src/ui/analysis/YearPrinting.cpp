/*
 * Puts a year's report on paper or into a PDF file. printYear builds one YearReport from the
 * context, stops with a notice when it is empty, and otherwise lends it by reference to the
 * preview or to the PDF writer. The preview paints its pages through printReport, which callers
 * elsewhere can use too, so a failed print is worded alike in both. Failures reach the user
 * through Prompts, and printReport also returns the outcome.
 */
#include "YearPrinting.h"

#include "YearReport.h"
#include "ui/MessageTitles.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

void previewReport(const YearReport& report, QWidget* owner, Prompts& prompts)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(u"%1年の記録"_s.arg(report.year()));
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPrintPreviewDialog preview(&printer, owner);
    preview.setObjectName(u"FrmPrintPreview"_s);
    preview.setWindowTitle(u"印刷プレビュー"_s);
    // The pages of the preview and those printed are painted alike; printing says itself
    // when it fails.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* p) { printReport(report, p, &preview, prompts); });
    // Blocks until the dialog closes, so the printer and the report, which the dialog and the
    // lambda hold by address or reference, outlive every paint request.
    preview.exec();
}

void writeReportPdf(const YearReport& report, QWidget* owner, const AnalysisMenu::Context& c)
{
    Prompts::FileRequest request;
    request.title = u"PDFに書き出し"_s;
    request.filter = u"PDFファイル (*.pdf);;すべてのファイル (*)"_s;
    request.defaultSuffix = u"pdf"_s;
    const QString dataFile = c.dataFile ? c.dataFile() : QString();
    if (!dataFile.isEmpty()) {
        const QFileInfo info(dataFile);
        request.folder = info.absolutePath();
        // Only the last suffix is replaced: a data file 2000.old.dat suggests 2000.old.pdf, in the
        // data file's own folder.
        request.name = info.completeBaseName() + u".pdf"_s;
    } else {
        request.name = u"%1年の記録.pdf"_s.arg(report.year());
    }
    const QString path = c.prompts.saveFileName(owner, request);
    if (path.isEmpty())
        return;
    QString why;
    if (!report.writePdf(path, why))
        c.prompts.ok(owner,
                     u"PDFファイルに書き出せませんでした。\n"_s + QDir::toNativeSeparators(path) +
                         u"\n\n"_s + why,
                     MessageTitles::error(), Prompts::Icon::Exclamation);
}

} // namespace

bool printReport(const YearReport& report, QPrinter* printer, QWidget* owner, Prompts& prompts)
{
    QString why;
    if (report.print(printer, why))
        return true;
    // Stays empty for a real printer, and also for PDF output with no file name set; both then
    // take the printer wording below.
    const QString file =
        printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
    // What failed, then what to look at: the reason when there is one, else where such
    // failures come from.
    QString text;
    QString hint;
    if (!file.isEmpty()) {
        text = u"PDFファイルに印刷できませんでした。\n"_s + QDir::toNativeSeparators(file);
        hint = u"フォルダーがあるか、書き込めるかを確かめてください。"_s;
    } else {
        text = printer->printerName().isEmpty()
                   ? u"印刷できませんでした。"_s
                   : u"プリンター「%1」で印刷できませんでした。"_s.arg(printer->printerName());
        hint = u"プリンターの設定を確かめてください。"_s;
    }
    text += u"\n\n"_s + (why.isEmpty() ? hint : why);
    prompts.ok(owner, text, MessageTitles::error(), Prompts::Icon::Exclamation);
    return false;
}

void printYear(AnalysisMenu::Print way, QWidget* owner, const AnalysisMenu::Context& context)
{
    const YearReport report(context.ledger, context.prompts,
                            context.dataFile ? context.dataFile() : QString());
    // Tested before the way is chosen, so an empty report opens neither the preview nor the file
    // dialog.
    if (report.isEmpty()) {
        context.prompts.ok(owner, u"印刷する記録がありません。"_s, MessageTitles::program(),
                           Prompts::Icon::Information);
        return;
    }
    // Every value other than Preview leads to the PDF, so a new way of printing needs its own
    // branch here.
    if (way == AnalysisMenu::Preview)
        previewReport(report, owner, context.prompts);
    else
        writeReportPdf(report, owner, context);
}

} // namespace rokutama
