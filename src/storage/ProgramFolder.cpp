#include "ProgramFolder.h"

#include <QCoreApplication>

namespace rokutama::ProgramFolder {

namespace {

QString& overridden()
{
    static QString folder;
    return folder;
}

} // namespace

QString path()
{
    if (!overridden().isEmpty())
        return overridden();
    return QCoreApplication::applicationDirPath();
}

void overridePath(const QString& folder)
{
    overridden() = folder;
}

} // namespace rokutama::ProgramFolder
