#pragma once

#include <QString>

#include <optional>

namespace rokutama::ProgramFolder {

// The folder that holds the program's executable.
QString path();

// The folder where the program keeps its own files (the name-list file): its own folder when
// this user can write there (a copy run from a folder of its own), else the user's configuration
// folder for the program (installed under /usr: ~/.config/rokutama), made when it is missing.
QString settingsPath();

// Whether this user may create and replace files in `folder` (access(2) with W_OK).
bool canWrite(const QString& folder);

// Tests only: point the program folder elsewhere; an empty text restores the real one.
// A folder pointed at counts as writable unless overrideWritable says otherwise.
void overridePath(const QString& folder);

// Tests only: whether the program folder counts as writable; nothing restores the check.
void overrideWritable(std::optional<bool> writable);

} // namespace rokutama::ProgramFolder
