#pragma once

#include <QString>

namespace rokutama::MessageTitles {

// The titles of the program's message boxes, in one place since several windows share them.
inline QString error()
{
    return QStringLiteral("ｴﾗｰ確認");
} // a wrong or missing input, a failed file
inline QString saveQuestion()
{
    return QStringLiteral("ﾃﾞｰﾀ保存確認");
} // "ﾃﾞｰﾀの保存を行いますか？"
inline QString endQuestion()
{
    return QStringLiteral("終了確認");
} // "終了してもよろしいですか？"
inline QString saved()
{
    return QStringLiteral("ﾛｸﾀﾏ");
} // "保存しました。" and other news of a file
inline QString recovery()
{
    return QStringLiteral("ﾃﾞｰﾀ復元確認");
} // a journal left by a run that did not end
inline QString program()
{
    return QStringLiteral("ロクタマ");
} // about the program itself (a second copy)

} // namespace rokutama::MessageTitles
