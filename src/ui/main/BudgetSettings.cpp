#include "BudgetSettings.h"

#include <QSettings>

namespace rokutama::BudgetSettings {

using namespace Qt::StringLiterals;

namespace {

const QString Investment = u"budget/investment"_s;
const QString LossLimit = u"budget/lossLimit"_s;

std::optional<qint64> amount(const QSettings& settings, const QString& key)
{
    const BudgetAmount a = readBudgetAmount(settings.value(key).toString());
    if (a.kind != BudgetAmount::Amount)
        return std::nullopt;
    return a.yen;
}

void put(QSettings& settings, const QString& key, const std::optional<qint64>& yen)
{
    if (yen)
        settings.setValue(key, *yen);
    else
        settings.remove(key);
}

} // namespace

Budget read(const QString& settingsPath)
{
    const QSettings settings(settingsPath, QSettings::IniFormat);
    return {amount(settings, Investment), amount(settings, LossLimit)};
}

void write(const QString& settingsPath, const Budget& budget)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    put(settings, Investment, budget.investment);
    put(settings, LossLimit, budget.lossLimit);
}

} // namespace rokutama::BudgetSettings
