// 名前を付けて保存: the diary written to a file the user names, which it then belongs to.
#include "FileProgress.h"
#include "FrmMain.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QFileInfo>

namespace rokutama {

using namespace Qt::StringLiterals;

namespace {

// The same file by another spelling (a relative path, a link) counts as the same.
bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

} // namespace

void FrmMain::saveAs()
{
    if (FileProgress::active())
        return; // a read or a save is under way
    const Asking asking(*this);
    const QString path = askSaveAsPath();
    if (path.isEmpty())
        return; // nothing written, nothing changed
    saveDiaryAs(path);
    saveNameLists();
}

// The save dialog in the folder of the open file, proposing the diary's year as a name.
QString FrmMain::askSaveAsPath()
{
    Prompts::FileRequest request = dataFileRequest(true);
    request.name = QString::number(diaryYear()) + u".dat"_s;
    return m_prompts.saveFileName(this, request);
}

// The open file itself is saved as 保存 saves it; another file is written, and once it is the
// diary belongs to it: the next 保存 writes there, the status bar and the recent files show it.
bool FrmMain::saveDiaryAs(const QString& path)
{
    if (sameFile(path, m_state.dataFile))
        return saveDiary();
    if (!writeDiaryTo(path))
        return false;
    showDataFile();
    return true;
}

} // namespace rokutama
