#include "ProgramStyle.h"

#include "DeferredIconEngine.h"

#include <QStyleFactory>
#include <QStyleOption>

#include <optional>

namespace rokutama {

ProgramStyle::ProgramStyle() = default;

QStyle* newPlainStyle(const QStyle* style)
{
    while (const auto* proxy = qobject_cast<const QProxyStyle*>(style))
        style = proxy->baseStyle();
    return style ? QStyleFactory::create(style->name()) : nullptr;
}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                 const QWidget* widget) const
{
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton: {
        // These pictures depend on the option's direction (or the application's) alone; the
        // widget, which may be gone by the time the picture is drawn, is not kept.
        QStyle* base = baseStyle();
        std::optional<QStyleOption> kept;
        if (option)
            kept = *option;
        return QIcon(new DeferredIconEngine([base, standardIcon, kept] {
            return base->standardIcon(standardIcon, kept ? &*kept : nullptr);
        }));
    }
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}

} // namespace rokutama
