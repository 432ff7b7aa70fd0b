// The main window's life cycle: start-up, new, open, save, exit.
#include "DiaryHistory.h"
#include "EntryPanel.h"
#include "FileProgress.h"
#include "FrmMain.h"
#include "RecentFiles.h"
#include "ledger/Clock.h"
#include "ledger/DateText.h"
#include "ledger/DiaryYear.h"
#include "ledger/Ledger.h"
#include "ledger/MonthList.h"
#include "storage/Cp932.h"
#include "storage/DataFile.h"
#include "storage/NameListFile.h"
#include "ui/MessageTitles.h"
#include "ui/Prompts.h"
#include "ui/WindowPlacement.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

namespace rokutama {

using namespace Qt::StringLiterals;

namespace {

const QString ErrorTitle = MessageTitles::error();

} // namespace

// The open and save dialogs start in the folder of the open data file (or of the one used
// last), else in the user's documents; the save dialog proposes the open file's name, or the
// diary's year for a new one.
Prompts::FileRequest FrmMain::dataFileRequest(bool save) const
{
    Prompts::FileRequest request;
    request.filter = u"ロクタマファイル(*.dat);;すべてのファイル (*)"_s;
    request.defaultSuffix = u"dat"_s;
    QString folder =
        m_state.dataFile.isEmpty() ? m_lastFolder : QFileInfo(m_state.dataFile).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    request.folder = folder;
    if (save) {
        request.name = m_state.dataFile.isEmpty() ? QString::number(diaryYear()) + u".dat"_s
                                                  : QFileInfo(m_state.dataFile).fileName();
    }
    return request;
}

// The year of the diary, as its totals and every window of the year show it.
int FrmMain::diaryYear() const
{
    return rokutama::diaryYear(m_ledger->store(), Clock::today());
}

void FrmMain::startUp(const QString& startFile)
{
    m_picture1->setVisible(true);
    m_picture2->setVisible(false);
    m_state.tabMonth = 0;
    setCursor(Qt::WaitCursor);
    m_state.editFlg = EditFlag::NewEntry;
    m_state.ruikeiTotal = 0;
    m_state.saveFlg = SaveFlag::Untouched;
    m_state.dataFile.clear();
    m_state.lastFile.clear();
    readNameLists();
    // Started once the window has been painted (or by the first change).
    m_history->startJournalLater(DiaryHistory::journalFolder());
    if (startFile.isEmpty())
        readDiary(ReadFrom::LastFile);
    else
        readNamed(startFile);
    offerRecovery();
    recomputeTotals();
    m_panel->proposeDate(DateText::format(Clock::today()));
    showTodaysWeekday();
    showEnteredWeekday();
    unsetCursor();
    restoreWindowPlace();
}

void FrmMain::readNameLists()
{
    const QString paraPath = NameListFile::path();
    const NameListFile::Contents contents = NameListFile::read(paraPath);
    reportNameListProblem(contents, paraPath);
    m_state.lastFile = contents.lastFile;
    m_shops = contents.shops;
    m_models = contents.models;
    m_panel->setNameLists(m_shops, m_models);
    m_panel->clearCombos();
}

// A name-list file that is there but is not read (not a plain file, far too large, unreadable)
// is said once at start-up, since its names would otherwise vanish without a word; bytes that
// did not decode are said too, since they are kept as they were.
void FrmMain::reportNameListProblem(const NameListFile::Contents& contents, const QString& path)
{
    QString why;
    switch (contents.status) {
    case NameListFile::Contents::Status::NotAFile:
        why = u"普通のファイルではないため、読み込みませんでした。"_s;
        break;
    case NameListFile::Contents::Status::TooLarge:
        why = u"店名と機種名の一覧としては大きすぎるため、読み込みませんでした。"_s;
        break;
    case NameListFile::Contents::Status::CannotRead:
        why = u"読み込めませんでした。"_s;
        break;
    case NameListFile::Contents::Status::Read:
        if (contents.undecodable > 0)
            why = u"文字として読めないバイトが%1か所にありました。読み込んだときのまま残してあり、"
                  u"保存するとそのまま書き戻されます。"_s.arg(contents.undecodable);
        break;
    case NameListFile::Contents::Status::Missing:
        break;
    }
    if (why.isEmpty())
        return;
    m_prompts.ok(this, u"店名と機種名の一覧のファイル\n"_s + path + u"\nは、"_s + why, ErrorTitle,
                 Prompts::Icon::Exclamation);
}

void FrmMain::saveNameLists()
{
    // A path with a character that code page 932 lacks cannot be carried: the names are kept
    // all the same, and the next start-up opens no file.
    const bool pathStorable = Cp932::firstUnstorable(m_state.dataFile) < 0;
    const WriteResult result =
        NameListFile::write(NameListFile::path(), pathStorable ? m_state.dataFile : QString(),
                            m_shops, m_models, m_fileOps);
    if (result.ok() && !pathStorable && !m_pathWarned) {
        m_pathWarned = true;
        m_prompts.ok(this,
                     u"ファイルの場所に使えない文字が含まれているため、次に起動したときは"
                     u"このファイルが自動では開かれません。\n"_s +
                         m_state.dataFile,
                     ErrorTitle, Prompts::Icon::Exclamation);
    }
    if (result.ok() || m_paraWarned)
        return;
    // Said once a run: the diary itself is not affected.
    m_paraWarned = true;
    QString text = u"店名と機種名の一覧、最後に使ったファイルの場所を保存できませんでした。"
                   u"\n次に起動したときは、これらが元のままになります。"_s;
    if (!result.error.isEmpty())
        text += u"\n\n"_s + result.error;
    m_prompts.ok(this, text, ErrorTitle, Prompts::Icon::Exclamation);
}

void FrmMain::readDiary(ReadFrom mode, const QString& chosenPath)
{
    const QString path = mode == ReadFrom::LastFile ? m_state.lastFile : chosenPath;
    if (path.isEmpty())
        return;
    DataFile::ReadResult result;
    // Taken before the read: a change made while the file is read is one since.
    FileStamp stamp = FileStamp::of(path);
    {
        FileProgress progress(this, path, &m_prompts);
        result = DataFile::read(path, progress.callback());
    }
    switch (result.status) {
    case DataFile::ReadResult::Status::CannotOpen:
        // Only the file remembered from the last run may be passed over without a word.
        if (mode != ReadFrom::LastFile)
            m_prompts.ok(this, u"ファイルを読み込めません。\n"_s + path + u"\n\n"_s + result.reason,
                         ErrorTitle, Prompts::Icon::Exclamation);
        return;
    case DataFile::ReadResult::Status::NotADataFile:
        m_prompts.ok(this, u"ﾛｸﾀﾏのﾌｧｲﾙではありません"_s, ErrorTitle, Prompts::Icon::None);
        return;
    case DataFile::ReadResult::Status::Read:
        break;
    }
    m_state.dataFile = path;
    m_fileStamp = std::move(stamp);
    m_lastFolder = QFileInfo(path).absolutePath();
    m_recentFiles->add(path);
    if (result.lastRuikei)
        m_state.ruikeiTotal = *result.lastRuikei;
    replaceDiary(std::move(result.entries)); // the totals, worked out again
    m_history->setBase(path);
    // A file read only in part is kept as it is when it is next saved over.
    if (!result.complete)
        m_state.partlyReadFile = path;
    showDataFile();
    if (!result.complete && !result.problem.isEmpty()) {
        m_prompts.ok(this,
                     u"ファイルの一部が、そのままでは読み込めませんでした。\n"_s + path +
                         u"\n\n"_s + result.problem +
                         u"\n\n上書き保存で中身が変わるときは、元のファイルを「"_s +
                         QFileInfo(path).fileName() + u".bak」として残します。"_s,
                     MessageTitles::saved(), Prompts::Icon::Exclamation);
    }
}

bool FrmMain::saveDiary()
{
    if (m_state.dataFile.isEmpty()) {
        const QString path = m_prompts.saveFileName(this, dataFileRequest(true));
        if (path.isEmpty()) {
            m_prompts.ok(this, u"保存するﾌｧｲﾙを指定してください。"_s, ErrorTitle,
                         Prompts::Icon::Exclamation);
            return false;
        }
        m_state.dataFile = path;
    }
    switch (confirmSavingOverChanges()) {
    case OverChanges::Replace:
        return writeDiaryTo(m_state.dataFile);
    case OverChanges::SaveElsewhere: {
        const QString path = askSaveAsPath();
        return !path.isEmpty() && saveDiaryAs(path);
    }
    case OverChanges::DoNotSave:
        break;
    }
    return false;
}

// Writes the diary to `path` as every save does: the file it replaces kept as a generation,
// the safe write, then "保存しました。". Once it is written the diary belongs to `path`; a
// write that fails leaves the diary where it was.
bool FrmMain::writeDiaryTo(const QString& path)
{
    const bool keepBackup = !m_state.partlyReadFile.isEmpty() && m_state.partlyReadFile == path;
    // The diary as it stands now is what the file will hold.
    const quint64 savedChange = m_state.changeCount;
    keepGeneration(path);
    for (;;) {
        WriteResult result;
        {
            FileProgress progress(this, path, &m_prompts);
            result = DataFile::write(path, m_ledger->store(), keepBackup, m_fileOps,
                                     progress.callback());
        }
        if (result.ok())
            break;
        if (!reportWriteFailure(result, path))
            return false;
    }
    if (keepBackup)
        m_state.partlyReadFile.clear();
    m_state.dataFile = path;
    m_fileStamp = FileStamp::of(path);
    m_lastFolder = QFileInfo(path).absolutePath();
    m_recentFiles->add(path);
    m_prompts.ok(this, u"保存しました。"_s, MessageTitles::saved(), Prompts::Icon::Information);
    if (m_state.changeCount == savedChange) {
        m_state.saveFlg = SaveFlag::Saved;
        // The file holds the diary: nothing to recover; what was done can still be undone.
        m_history->setBase(path, true);
    }
    return true;
}

// Before the data file is saved over: when another program has changed it since it was read or
// last written (a synchronised folder, a second copy of the program, an editor), the user
// chooses to replace it (上書き), to save the diary under another name (別の名前で保存, the file
// stays as it is), or not to save (キャンセル, also Esc).
FrmMain::OverChanges FrmMain::confirmSavingOverChanges()
{
    if (m_fileStamp.path != m_state.dataFile)
        return OverChanges::Replace;
    const FileChange change = changeSince(m_fileStamp);
    if (change.kind != FileChange::Kind::Changed)
        return OverChanges::Replace;
    const QString text =
        u"このファイルは、読み込んだあと（または前に保存したあと）に、ほかのプログラムによって"
        u"書き換えられています。\n"_s +
        m_state.dataFile + u"\n\n"_s + change.description +
        u"\n\n上書きすると、ほかのプログラムが書いた内容は失われます。"_s;
    const auto answer =
        m_prompts.choose(this, text, MessageTitles::saveQuestion(), Prompts::Icon::Exclamation,
                         {{QMessageBox::Yes, u"上書き"_s},
                          {QMessageBox::Save, u"別の名前で保存"_s},
                          {QMessageBox::Cancel, u"キャンセル"_s}},
                         QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return OverChanges::Replace;
    return answer == QMessageBox::Save ? OverChanges::SaveElsewhere : OverChanges::DoNotSave;
}

// Tells the user why the data file was not saved; true when they ask to try again.
bool FrmMain::reportWriteFailure(const WriteResult& result, const QString& path)
{
    switch (result.status) {
    case WriteResult::Status::DiskFull:
        return m_prompts.message(this, u"ディスクの空き容量が不足しています。"_s, ErrorTitle,
                                 Prompts::Icon::None, QMessageBox::Retry | QMessageBox::Cancel,
                                 QMessageBox::Retry) == QMessageBox::Retry;
    case WriteResult::Status::Unstorable:
        // The writer names the entry, the field and the character.
        m_prompts.ok(this, u"ファイルを保存できませんでした。\n"_s + result.error, ErrorTitle,
                     Prompts::Icon::Exclamation);
        return false;
    case WriteResult::Status::Failed:
    case WriteResult::Status::Written:
        break;
    }
    QString text = u"ファイルを保存できませんでした。\n"_s + path;
    if (!result.error.isEmpty())
        text += u"\n\n"_s + result.error;
    m_prompts.ok(this, text, ErrorTitle, Prompts::Icon::Exclamation);
    return false;
}

void FrmMain::save()
{
    if (FileProgress::active())
        return; // a read or a save is under way
    const Asking asking(*this);
    saveDiary();
    saveNameLists();
}

// The one save question, before the diary is replaced (new, open) or the program ends. While
// there are unsaved changes it asks "ﾃﾞｰﾀの保存を行いますか？" with what the caller offers:
// Yes and No only, where No discards the diary and Esc or the close button therefore take the
// user back to the program, nothing saved and nothing discarded; or Yes, No and Cancel, where
// Esc cancels. True when the caller is to go on: nothing to save, the user chose No, or the
// save succeeded.
bool FrmMain::maybeSave(SaveOffer offer)
{
    if (m_state.saveFlg != SaveFlag::Changed)
        return true;
    const Asking asking(*this);
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (offer == SaveOffer::YesNoCancel)
        buttons |= QMessageBox::Cancel;
    const auto answer = m_prompts.message(
        this, u"ﾃﾞｰﾀの保存を行いますか？"_s, MessageTitles::saveQuestion(), Prompts::Icon::Question,
        buttons, QMessageBox::Yes,
        offer == SaveOffer::YesNo ? Prompts::Escape::Back : Prompts::Escape::Free);
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    const bool saved = saveDiary();
    saveNameLists();
    return saved;
}

void FrmMain::newDiary()
{
    if (FileProgress::active())
        return; // a read or a save is under way
    if (!maybeSave(SaveOffer::YesNoCancel))
        return;
    m_state.dataFile.clear();
    showDataFile();
    replaceDiary(LedgerStore());
    m_history->setBase(QString());
}

void FrmMain::openDiary()
{
    if (FileProgress::active())
        return; // a read or a save is under way
    const Asking asking(*this);
    if (!maybeSave(SaveOffer::YesNoCancel))
        return;
    readChosen(m_prompts.openFileName(this, dataFileRequest(false)));
}

// The end of 読込 once a path is known, or not (the dialog was cancelled).
void FrmMain::readChosen(const QString& path)
{
    if (!path.isEmpty())
        readDiary(ReadFrom::ChosenFile, path);
}

// A file named outside the open dialog may not exist: unlike the dialog's choice, that is
// said.
void FrmMain::readNamed(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        m_prompts.ok(this, u"ファイルが見つかりません。\n"_s + path, ErrorTitle,
                     Prompts::Icon::Exclamation);
        return;
    }
    readDiary(ReadFrom::ChosenFile, path);
}

// A run that ended without saving (a crash, a power cut, a killed desktop) left its changes
// in a journal: they are offered on top of the file they were made to. Declined, the journal
// is kept aside where the user can find it.
void FrmMain::offerRecovery()
{
    for (const QString& path : Journal::findLeftOver(DiaryHistory::journalFolder())) {
        const Journal::Loaded found = Journal::load(path);
        if (found.ok() && found.changes.isEmpty() && found.error.isEmpty()) {
            Journal::remove(path);
            continue;
        }
        if (!found.ok()) {
            const QString kept = Journal::keepAside(path);
            m_prompts.ok(this,
                         u"前回の変更の記録を読み込めませんでした。\n"_s + found.error +
                             u"\n\n記録は次のファイルに残してあります。\n"_s + kept,
                         MessageTitles::recovery(), Prompts::Icon::Exclamation);
            continue;
        }
        // The file was replaced after the journal began: most likely the run ended right after
        // saving, and the file holds these changes already. Replaying them would add them twice.
        if (Journal::baseReplaced(found)) {
            const QString kept = Journal::keepAside(path);
            m_prompts.ok(this,
                         u"前回の変更の記録がありますが、そのあとファイルが書き換えられているため"
                         u"（保存が済んでいたと思われます）、復元しません。\n"_s +
                             found.baseFile + u"\n\n記録は次のファイルに残してあります。\n"_s +
                             kept,
                         MessageTitles::recovery(), Prompts::Icon::Information);
            continue;
        }
        const QString file =
            found.baseFile.isEmpty() ? u"（新しい年）"_s : QDir::toNativeSeparators(found.baseFile);
        QString text =
            u"前回、保存しないまま終了したときの変更が残っています。\n\n"
            u"ファイル：%1\n変更：%2件（最後の変更 %3）\n\n"_s.arg(
                file, QString::number(found.changes.size()),
                QLocale(QLocale::Japanese)
                    .toString(found.lastChangeTime.toLocalTime(), u"yyyy/MM/dd HH:mm"_s));
        if (found.tornTail || found.damaged)
            text += found.error + u"\n\n"_s;
        text += u"この変更を復元しますか？"_s;
        const auto answer =
            m_prompts.message(this, text, MessageTitles::recovery(), Prompts::Icon::Question,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // No answer at all: the program is being ended (a logout); asked again next time.
        if (answer == QMessageBox::NoButton)
            return;
        if (answer != QMessageBox::Yes) {
            const QString kept = Journal::keepAside(path);
            m_prompts.ok(this, u"変更は復元せず、次のファイルに残してあります。\n"_s + kept,
                         MessageTitles::recovery(), Prompts::Icon::Information);
            continue;
        }
        restoreJournal(found, path);
        return; // one diary at a time; any older journal is offered at the next start
    }
}

// Puts the diary back as the journal left it: the file it was made to, then its changes.
void FrmMain::restoreJournal(const Journal::Loaded& found, const QString& path)
{
    if (found.baseFile != m_state.dataFile) {
        if (found.baseFile.isEmpty()) {
            m_state.dataFile.clear();
            showDataFile();
            replaceDiary(LedgerStore());
        } else {
            readDiary(ReadFrom::ChosenFile, found.baseFile);
            if (m_state.dataFile != found.baseFile) {
                const QString kept = Journal::keepAside(path);
                m_prompts.ok(
                    this,
                    u"変更のもとになったファイルを開けないため、復元できませんでした。\n"_s +
                        found.baseFile + u"\n\n変更は次のファイルに残してあります。\n"_s + kept,
                    MessageTitles::recovery(), Prompts::Icon::Exclamation);
                return;
            }
        }
    }
    const Journal::ReplayResult replayed = Journal::replay(found.changes, *m_ledger);
    m_history->setBase(m_state.dataFile);
    // The old journal goes once this run's holds its changes (not on a full disk, say).
    if (m_history->journal().appendChanges(found.changes.first(replayed.applied)))
        Journal::remove(path);
    m_state.saveFlg = SaveFlag::Changed;
    ++m_state.changeCount;
    if (!found.saveFile.isEmpty() && m_state.dataFile.isEmpty())
        m_state.dataFile = found.saveFile;
    if (!replayed.ok)
        m_prompts.ok(this, u"変更の一部を復元できませんでした。\n"_s + replayed.error,
                     MessageTitles::recovery(), Prompts::Icon::Exclamation);
}

// A recent file that is gone is said so and taken off the list.
void FrmMain::openRecent(const QString& path)
{
    if (FileProgress::active())
        return; // a read or a save is under way
    if (!QFileInfo::exists(path)) {
        m_prompts.ok(this,
                     u"ファイルが見つかりません。最近使ったファイルの一覧から外します。\n"_s + path,
                     ErrorTitle, Prompts::Icon::Exclamation);
        m_recentFiles->remove(path);
        return;
    }
    openFile(path);
}

void FrmMain::openFile(const QString& path)
{
    if (m_asking > 0) {
        m_waitingFile = path; // opened once the window is done asking, the last one handed over
        return;
    }
    if (FileProgress::active())
        return; // a read or a save is under way
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    const Asking asking(*this);
    if (!maybeSave(SaveOffer::YesNoCancel))
        return;
    readNamed(path);
}

FrmMain::Asking::~Asking()
{
    if (--w.m_asking == 0 && !w.m_waitingFile.isEmpty())
        QTimer::singleShot(0, &w, [window = &w] { window->openWaitingFile(); });
}

// A file handed over while the window was asking, now through the one save question: the
// diary may have changed meanwhile. Not when the program is ending.
void FrmMain::openWaitingFile()
{
    if (m_asking > 0 || m_ending || m_waitingFile.isEmpty())
        return;
    openFile(std::exchange(m_waitingFile, QString()));
}

// The exit prompts. True when the program may end: after a successful save, or when the user
// confirms. A save that did not succeed keeps the program running with its entries.
bool FrmMain::confirmEnd()
{
    if (FileProgress::active())
        return false; // a read or a save is under way
    if (m_state.saveFlg == SaveFlag::Changed)
        return maybeSave(SaveOffer::YesNo);
    return m_prompts.message(this, u"終了してもよろしいですか？"_s, MessageTitles::endQuestion(),
                             Prompts::Icon::Question, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::Yes) == QMessageBox::Yes;
}

void FrmMain::askToEnd()
{
    if (confirmEnd())
        endProgram();
}

} // namespace rokutama
