#pragma once

#include <QString>

#include <optional>

namespace rokutama::ProgramFolder {

// The folder that holds the program's executable.
QString path();

// The folder where the program keeps its own files (the name-list file): its own folder when
// that is a folder of its own that this user can write (a copy unpacked or built somewhere);
// else the user's configuration folder for the program (~/.config/rokutama), made when it is
// missing. An installed program (under /usr, /usr/local, /opt or the prefix it was built for)
// never keeps files beside itself, even run by root, who may write there: no package owns them.
QString settingsPath();

// Whether `folder` lies in one of the system's program folders: /usr, /usr/local, /opt, or the
// prefix the program was built to be installed under.
bool isSystemFolder(const QString& folder);

// Whether this user may create and replace files in `folder` (access(2) with W_OK).
bool canWrite(const QString& folder);

// Tests only: point the program folder elsewhere; an empty text restores the real one.
// A folder pointed at counts as writable unless overrideWritable says otherwise.
void overridePath(const QString& folder);

// Tests only: whether the program folder counts as writable; nothing restores the check.
void overrideWritable(std::optional<bool> writable);

} // namespace rokutama::ProgramFolder
