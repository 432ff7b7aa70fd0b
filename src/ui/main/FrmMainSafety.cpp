// The main window's safety nets beyond the file itself: generations kept before each save and
// restored from, and the diary exported to and imported from spreadsheets.
#include "DiaryHistory.h"
#include "EntryPanel.h"
#include "FileProgress.h"
#include "FrmMain.h"
#include "FrmRestore.h"
#include "ledger/Clock.h"
#include "ledger/Ledger.h"
#include "ledger/MonthList.h"
#include "ledger/Registration.h"
#include "storage/Backups.h"
#include "storage/CsvFile.h"
#include "storage/DataFile.h"
#include "ui/MessageTitles.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace rokutama {

using namespace Qt::StringLiterals;

namespace {

const QString ErrorTitle = MessageTitles::error();

} // namespace

// Where generations go when the folder beside the data file cannot take them.
QString FrmMain::backupFallbackFolder()
{
    return QDir(QFileInfo(DiaryHistory::journalFolder()).absolutePath()).filePath(u"backups"_s);
}

// Before a save replaces the data file, the file it replaces is kept as a generation; a
// failure never stops the save, but is said once a run.
void FrmMain::keepGeneration(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    const Backups::KeepResult kept = Backups::keep(path, backupFallbackFolder());
    if (kept.ok() || m_backupWarned)
        return;
    m_backupWarned = true;
    m_prompts.ok(this,
                 u"保存する前のファイルを、バックアップとして残せませんでした。"
                 u"保存はそのまま続けます。\n\n"_s +
                     kept.error,
                 ErrorTitle, Prompts::Icon::Exclamation);
}

void FrmMain::restoreBackup()
{
    if (FileProgress::active())
        return;
    if (m_state.dataFile.isEmpty()) {
        m_prompts.ok(this, u"バックアップは、ファイルに保存した日記にだけあります。"_s,
                     MessageTitles::saved(), Prompts::Icon::Information);
        return;
    }
    const QList<Backups::Generation> generations =
        Backups::list(m_state.dataFile, backupFallbackFolder());
    if (generations.isEmpty()) {
        m_prompts.ok(this, u"このファイルのバックアップはまだありません。\n"_s + m_state.dataFile,
                     MessageTitles::saved(), Prompts::Icon::Information);
        return;
    }
    FrmRestore restore(m_state.dataFile, generations, this);
    restore.exec();
    const QString generation = restore.chosen();
    if (generation.isEmpty() || !maybeSave(SaveOffer::YesNoCancel))
        return;
    DataFile::ReadResult result;
    {
        FileProgress progress(this, generation, &m_prompts);
        result = DataFile::read(generation, progress.callback());
    }
    if (result.status != DataFile::ReadResult::Status::Read) {
        m_prompts.ok(this, u"バックアップを読み込めませんでした。\n"_s + generation, ErrorTitle,
                     Prompts::Icon::Exclamation);
        return;
    }
    // The version is opened as an unsaved diary of the same file: saving it is the user's
    // choice.
    replaceDiary(std::move(result.entries));
    m_history->setBase(generation, false, m_state.dataFile);
    m_state.saveFlg = SaveFlag::Changed;
}

void FrmMain::exportCsv()
{
    if (FileProgress::active())
        return;
    Prompts::FileRequest request = dataFileRequest(true);
    request.filter = u"CSVファイル (*.csv);;すべてのファイル (*)"_s;
    request.defaultSuffix = u"csv"_s;
    request.name = QFileInfo(request.name).completeBaseName() + u".csv"_s;
    const QString path = m_prompts.saveFileName(this, request);
    if (path.isEmpty())
        return;
    WriteResult result;
    {
        FileProgress progress(this, path, &m_prompts);
        result = CsvFile::write(path, m_ledger->store());
    }
    if (!result.ok()) {
        m_prompts.ok(this, u"書き出せませんでした。\n"_s + path + u"\n\n"_s + result.error,
                     ErrorTitle, Prompts::Icon::Exclamation);
        return;
    }
    m_prompts.ok(this, u"%1件を書き出しました。\n"_s.arg(m_ledger->rowCount()) + path,
                 MessageTitles::saved(), Prompts::Icon::Information);
}

// Reads a spreadsheet's file, says what it found, and adds the entries that are not in the
// diary yet, in date order, as one change that 元に戻す takes back.
void FrmMain::importCsv()
{
    if (FileProgress::active())
        return;
    Prompts::FileRequest request = dataFileRequest(false);
    request.filter = u"CSVファイル (*.csv);;ロクタマファイル(*.dat);;すべてのファイル (*)"_s;
    const QString path = m_prompts.openFileName(this, request);
    if (path.isEmpty())
        return;
    CsvFile::ReadResult found;
    {
        FileProgress progress(this, path, &m_prompts);
        found = CsvFile::read(path);
    }
    if (!found.ok()) {
        m_prompts.ok(this, u"読み込めませんでした。\n"_s + path + u"\n\n"_s + found.error,
                     ErrorTitle, Prompts::Icon::Exclamation);
        return;
    }
    CsvFile::ImportOptions options;
    if (CsvFile::needsYear(found)) {
        // Dates a spreadsheet wrote without their year are of the diary's year; a new diary's
        // year is asked for.
        options.year = CsvFile::diaryYear(m_ledger->store());
        if (options.year == 0) {
            const std::optional<int> year =
                m_prompts.number(this, u"日付に年がありません（1月1日など）。何年の記録ですか？"_s,
                                 MessageTitles::saved(), Clock::today().year(), 1930, 2029);
            if (!year)
                return;
            options.year = *year;
        }
    }
    const QList<CsvFile::BadLine> badLines = found.badLines;
    CsvFile::Import import = CsvFile::prepareImport(std::move(found), m_ledger->store(), options);
    const qsizetype fresh = import.added.size();
    const auto listed = [](const QList<CsvFile::BadLine>& rows, qsizetype total) {
        QStringList lines;
        for (const CsvFile::BadLine& bad : rows.first(std::min<qsizetype>(rows.size(), 10)))
            lines << u"%1行目：%2"_s.arg(bad.line).arg(bad.reason);
        if (total > lines.size())
            lines << u"ほか%1行"_s.arg(total - lines.size());
        return lines.join(u'\n');
    };
    QString text = u"%1件の記録が見つかりました。そのうち%2件は、すでに日記にあります。"_s.arg(
        QString::number(import.found), QString::number(import.known));
    if (import.datesRead > 0)
        text +=
            u"\n%1件の日付は、表計算ソフトが書き換えた形から読みました。"_s.arg(import.datesRead);
    if (import.textsFixed > 0)
        text += u"\n\nファイルに保存できない文字を置き換えた記録が%1件あります。\n"_s.arg(
                    import.textsFixed) +
                listed(import.fixed, import.textsFixed);
    if (!badLines.isEmpty())
        text += u"\n\n読めなかった行があります。\n"_s + listed(badLines, badLines.size());
    if (!import.undated.isEmpty())
        text += u"\n\n日付が読めない行が%1行あります。\n"_s.arg(import.undated.size()) +
                listed(import.undated, import.undated.size());
    if (fresh == 0) {
        m_prompts.ok(this, text + u"\n\n加える記録はありません。"_s, MessageTitles::saved(),
                     Prompts::Icon::Information);
        return;
    }
    text += import.undated.isEmpty()
                ? u"\n\n新しい%1件を日記に加えますか？"_s.arg(fresh)
                : u"\n\n日付が読めない行を飛ばして、新しい%1件を日記に加えますか？"
                  u"（キャンセルで、何も加えません）"_s.arg(fresh);
    const QMessageBox::StandardButtons buttons = import.undated.isEmpty()
                                                     ? QMessageBox::Yes | QMessageBox::No
                                                     : QMessageBox::Yes | QMessageBox::Cancel;
    if (m_prompts.message(this, text, MessageTitles::saved(), Prompts::Icon::Question, buttons,
                          QMessageBox::Yes) != QMessageBox::Yes)
        return;
    // The entries go in by date in one pass, as registering them one by one would put them.
    // Adding a large file takes a while: the long-work progress window shows how far it has
    // come, and no input reaches the program meanwhile.
    DiaryChange change;
    {
        FileProgress progress(this, path, &m_prompts);
        const DataFile::Progress report = progress.callback();
        const qsizetype count = import.added.size();
        report(0, count);
        CsvFile::Merged merged = CsvFile::mergeByDate(m_ledger->store(), std::move(import.added));
        // The added entries stay in the diary alone; 元に戻す takes them out (DiaryChange).
        for (const QString& shop : CsvFile::namesAt(merged.entries, merged.rows, 0))
            if (learnName(m_shops, shop))
                m_panel->addShop(shop);
        for (const QString& model : CsvFile::namesAt(merged.entries, merged.rows, 1))
            if (learnName(m_models, model))
                m_panel->addModel(model);
        change.bulkRows = std::move(merged.rows);
        m_ledger->replace(std::move(merged.entries));
        report(count, count);
    }
    // Journalled once the progress window is gone: a journal that cannot be written says so in
    // a message, which must be answerable.
    m_history->done(std::move(change), u"インポート"_s);
    m_state.saveFlg = SaveFlag::Changed;
    ++m_state.changeCount;
    recomputeTotals();
    if (m_state.tabMonth != 0)
        rebuildMonthList();
}

} // namespace rokutama
