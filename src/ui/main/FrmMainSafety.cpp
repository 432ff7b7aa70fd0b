// The main window's safety nets beyond the file itself: generations kept before each save and
// restored from, and the diary exported to and imported from spreadsheets.
#include "DiaryHistory.h"
#include "EntryPanel.h"
#include "FileProgress.h"
#include "FrmMain.h"
#include "FrmRestore.h"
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

void FrmMain::mrestore_Click()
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

void FrmMain::mexport_Click()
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
void FrmMain::mimport_Click()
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
    const std::vector<bool> already = CsvFile::alreadyIn(found.entries, m_ledger->store());
    const qsizetype known = std::count(already.begin(), already.end(), true);
    const qsizetype fresh = found.entries.size() - known;
    QString text = u"%1件の記録が見つかりました。そのうち%2件は、すでに日記にあります。"_s.arg(
        QString::number(found.entries.size()), QString::number(known));
    if (!found.badLines.isEmpty()) {
        QStringList lines;
        for (const CsvFile::BadLine& bad :
             std::as_const(found.badLines).first(std::min<qsizetype>(found.badLines.size(), 10)))
            lines << u"%1行目：%2"_s.arg(bad.line).arg(bad.reason);
        if (found.badLines.size() > 10)
            lines << u"ほか%1行"_s.arg(found.badLines.size() - 10);
        text += u"\n\n読めなかった行があります。\n"_s + lines.join(u'\n');
    }
    if (fresh == 0) {
        m_prompts.ok(this, text + u"\n\n加える記録はありません。"_s, MessageTitles::saved(),
                     Prompts::Icon::Information);
        return;
    }
    text += u"\n\n新しい%1件を日記に加えますか？"_s.arg(fresh);
    if (m_prompts.message(this, text, MessageTitles::saved(), Prompts::Icon::Question,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return;
    DiaryChange change;
    for (qsizetype i = 0; i < found.entries.size(); ++i) {
        if (already[std::size_t(i)])
            continue;
        const PlayRecord record = found.entries.record(i);
        const qsizetype row = m_ledger->insertEntry(record);
        change.inserted.append({row, record});
        if (learnName(m_shops, record.field(Tenmei)))
            m_panel->CmbTenmei->addItem(m_shops.constLast());
        if (learnName(m_models, record.field(Kishu)))
            m_panel->CmbKishu->addItem(m_models.constLast());
    }
    m_history->done(std::move(change), u"インポート"_s);
    m_state.saveFlg = SaveFlag::Changed;
    ++m_state.changeCount;
    fstClc();
    if (m_state.tabMonth != 0)
        mnthListsub();
}

} // namespace rokutama
