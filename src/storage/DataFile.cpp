/*
 * Derives the data file's header bytes from its text, so both agree.
 */
#include "DataFile.h"
#include "DataFileInternal.h"

#include "Cp932.h"

using namespace Qt::StringLiterals;

namespace rokutama::DataFile {

QString headerText()
{
    return u"ロクタマデータファイル"_s;
}

QByteArray internal::headerBytes()
{
    // Encoded on the first call; later calls share the result.
    static const QByteArray bytes = *Cp932::encode(headerText());
    return bytes;
}

} // namespace rokutama::DataFile
