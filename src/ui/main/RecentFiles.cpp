#include "RecentFiles.h"

#include "ui/WindowMemory.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace rokutama {

using namespace Qt::StringLiterals;

namespace {

const QString Key = u"recentFiles"_s;

QString normalised(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

RecentFiles::RecentFiles(const QString& settingsPath, QObject* parent)
    : QObject(parent), m_settingsPath(settingsPath)
{
    const QSettings settings(m_settingsPath, QSettings::IniFormat);
    for (const QString& path : settings.value(Key).toStringList()) {
        if (!path.isEmpty() && !m_files.contains(path) && m_files.size() < Count)
            m_files.append(path);
    }
}

// The one settings file of the program, which the windows' places share.
void RecentFiles::overrideSettingsPath(const QString& path)
{
    WindowMemory::overrideSettingsPath(path);
}

QString RecentFiles::defaultSettingsPath()
{
    return WindowMemory::settingsPath();
}

void RecentFiles::add(const QString& path)
{
    const QString file = normalised(path);
    // The file read at start-up is most often the one added last: the settings stay untouched.
    if (!m_files.isEmpty() && m_files.constFirst() == file)
        return;
    m_files.removeAll(file);
    m_files.prepend(file);
    while (m_files.size() > Count)
        m_files.removeLast();
    save();
    rebuildMenu();
}

void RecentFiles::remove(const QString& path)
{
    if (m_files.removeAll(path) + m_files.removeAll(normalised(path)) == 0)
        return;
    save();
    rebuildMenu();
}

void RecentFiles::save() const
{
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    settings.setValue(Key, m_files);
}

void RecentFiles::attach(QMenu* menu, QAction* before)
{
    m_menu = menu;
    m_before = before;
    rebuildMenu();
}

void RecentFiles::rebuildMenu()
{
    if (!m_menu)
        return;
    qDeleteAll(m_actions);
    m_actions.clear();
    if (m_files.isEmpty())
        return;
    m_actions.append(m_menu->insertSeparator(m_before));
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        const QString path = m_files[i];
        // "&&" keeps an ampersand of the path from being taken as an access key.
        const QString caption =
            u"&%1 %2"_s.arg(i + 1).arg(QDir::toNativeSeparators(path).replace(u'&', u"&&"_s));
        auto* action = new QAction(caption, m_menu);
        action->setObjectName(u"recentFile%1"_s.arg(i + 1));
        action->setData(path);
        connect(action, &QAction::triggered, this, [this, path] { Q_EMIT chosen(path); });
        m_menu->insertAction(m_before, action);
        m_actions.append(action);
    }
}

} // namespace rokutama
