#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

namespace rokutama {

// The data files opened or saved last, newest first, kept in the user's settings so that the
// file menu can offer them again after a restart.
class RecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int Count = 5;

    explicit RecentFiles(const QString& settingsPath = defaultSettingsPath(),
                         QObject* parent = nullptr);

    QStringList files() const { return m_files; }
    // Puts a file at the front (once only; the list keeps at most Count).
    void add(const QString& path);
    void remove(const QString& path);

    // Lists the files in `menu` in front of `before`, numbered with access keys and set off by
    // a separator, and keeps them up to date; choosing one emits chosen().
    void attach(QMenu* menu, QAction* before);

    // $XDG_CONFIG_HOME/rokutama/rokutama.conf, or where the tests point it.
    static QString defaultSettingsPath();
    // Tests only: the settings file the program's windows use; empty for the user's own.
    static void overrideSettingsPath(const QString& path);

Q_SIGNALS:
    void chosen(const QString& path);

private:
    void save() const;
    void rebuildMenu();

    QString m_settingsPath;
    QStringList m_files;
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_before;
    QList<QAction*> m_actions;
};

} // namespace rokutama
