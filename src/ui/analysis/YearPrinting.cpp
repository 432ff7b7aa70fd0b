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
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&report](QPrinter* p) { report.print(p); });
    preview.exec();
    if (printer.printerState() == QPrinter::Error)
        prompts.ok(owner, u"印刷できませんでした。プリンターの設定を確かめてください。"_s,
                   MessageTitles::error(), Prompts::Icon::Exclamation);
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

void printYear(AnalysisMenu::Print way, QWidget* owner, const AnalysisMenu::Context& context)
{
    const YearReport report(context.ledger, context.prompts,
                            context.dataFile ? context.dataFile() : QString());
    if (report.isEmpty()) {
        context.prompts.ok(owner, u"印刷する記録がありません。"_s, MessageTitles::program(),
                           Prompts::Icon::Information);
        return;
    }
    if (way == AnalysisMenu::Preview)
        previewReport(report, owner, context.prompts);
    else
        writeReportPdf(report, owner, context);
}

} // namespace rokutama
