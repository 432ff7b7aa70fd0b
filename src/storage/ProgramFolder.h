#pragma once

#include <QString>

namespace rokutama::ProgramFolder {

// The folder that holds the program's executable.
QString path();

// Tests only: point the program folder elsewhere; an empty text restores the real one.
void overridePath(const QString& folder);

} // namespace rokutama::ProgramFolder
