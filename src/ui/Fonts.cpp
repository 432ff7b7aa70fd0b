#include "Fonts.h"

#include <QStringList>

namespace rokutama::Fonts {

using namespace Qt::StringLiterals;

QFont msPGothic(qreal pointSize, bool bold)
{
    QFont font;
    const QStringList families = {u"ＭＳ Ｐゴシック"_s, u"MS PGothic"_s, u"Noto Sans CJK JP"_s,
                                  u"Noto Sans JP"_s, u"sans-serif"_s};
    font.setFamilies(families);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

QFont windowFont()
{
    return msPGothic(9);
}

} // namespace rokutama::Fonts
