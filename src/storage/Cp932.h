#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace rokutama::Cp932 {

// Code page 932 (Windows Shift_JIS) as Qt's "windows-31j" codec defines it.

// Decodes bytes. `ok` becomes false when any byte sequence does not stand for a character
// (the result then holds U+FFFD in its place).
QString decode(QByteArrayView bytes, bool* ok = nullptr);

// Appends the UTF-8 form of the decoded bytes to `out`; false when any sequence does not
// decode (U+FFFD is appended in its place). The fast path of the data-file reader.
bool decodeToUtf8(QByteArrayView bytes, QByteArray& out);

// Encodes text; nothing when a character has no code in code page 932.
std::optional<QByteArray> encode(QStringView text);

// The position of the first character that a file of the program cannot hold (no code in
// code page 932, or a double quote, which the records cannot carry), or -1.
qsizetype firstUnstorable(QStringView text);

// Input methods on Linux type some characters under code points that code page 932 holds
// only as their look-alikes: 〜 − — ‖ ¢ £ ¬ ¥ ‾ become ～ － ― ∥ ￠ ￡ ￢ ￥ ￣.
QString withLookalikes(QString text);

} // namespace rokutama::Cp932
