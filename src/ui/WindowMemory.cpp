#include "WindowMemory.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace rokutama::WindowMemory {

using namespace Qt::StringLiterals;

namespace {

QString overridden;

QString key(const QString& name, const char* what)
{
    return u"windows/"_s + name + u'/' + QLatin1StringView(what);
}

} // namespace

QString settingsPath()
{
    if (!overridden.isEmpty())
        return overridden;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(u"rokutama.conf"_s);
}

void overrideSettingsPath(const QString& path)
{
    overridden = path;
}

void keepPlace(const QWidget* window, const QString& name)
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(key(name, "geometry"), window->saveGeometry());
    // The place that is checked against the screens at the next start: Qt's own record of the
    // geometry is not meant to be read.
    settings.setValue(key(name, "place"), window->normalGeometry());
}

bool fitsAScreen(const QRect& place)
{
    if (!place.isValid())
        return false;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&place](const QScreen* screen) {
        return screen->availableGeometry().contains(place);
    });
}

bool restorePlace(QWidget* window, const QString& name)
{
    const QSettings settings(settingsPath(), QSettings::IniFormat);
    const QByteArray geometry = settings.value(key(name, "geometry")).toByteArray();
    const QRect place = settings.value(key(name, "place")).toRect();
    if (geometry.isEmpty() || !fitsAScreen(place))
        return false;
    return window->restoreGeometry(geometry);
}

void keepColumnWidths(const QString& name, const QList<int>& widths)
{
    QVariantList values;
    for (const int width : widths)
        values.append(width);
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(key(name, "columnWidths"), values);
}

QList<int> columnWidths(const QString& name)
{
    const QSettings settings(settingsPath(), QSettings::IniFormat);
    QList<int> widths;
    for (const QVariant& value : settings.value(key(name, "columnWidths")).toList())
        widths.append(std::max(0, value.toInt()));
    return widths;
}

} // namespace rokutama::WindowMemory
