#pragma once

#include "ledger/Budget.h"

#include <QString>

namespace rokutama::BudgetSettings {

// The budget kept in the program's settings file (RecentFiles::defaultSettingsPath()), in the
// group "budget". A value that is not an amount of 1 yen or more reads as none.
Budget read(const QString& settingsPath);
void write(const QString& settingsPath, const Budget& budget);

} // namespace rokutama::BudgetSettings
