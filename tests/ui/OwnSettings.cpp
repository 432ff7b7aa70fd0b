// Linked into the tests that show windows without the main window's fixture: what the windows
// remember goes to a folder of the test's own, never to the user's settings, and each run
// starts with nothing remembered.
#include "ui/WindowMemory.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

void ownSettings()
{
    static QTemporaryDir dir;
    rokutama::WindowMemory::overrideSettingsPath(dir.filePath(QStringLiteral("rokutama.conf")));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(ownSettings)
