#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace rokutama::Cp932 {

// Code page 932 (Windows Shift_JIS) as Qt's "windows-31j" codec defines it, with the control
// bytes 0x1A, 0x1C and 0x7F standing for themselves as on Windows (ICU swaps them), and only
// codes that read back as the same character used for writing.

// Decodes bytes. `ok` becomes false when any byte sequence does not stand for a character
// (the result then holds U+FFFD in its place).
QString decode(QByteArrayView bytes, bool* ok = nullptr);

// Appends the UTF-8 form of the decoded bytes to `out`; false when any sequence does not
// decode (U+FFFD is appended in its place). The fast path of the data-file reader.
bool decodeToUtf8(QByteArrayView bytes, QByteArray& out);
// The same into memory with room for decodedRoom(bytes.size()) bytes; the end of what was
// written. `ok` becomes false when a sequence does not decode and is left alone otherwise.
char* decodeToUtf8(QByteArrayView bytes, char* to, bool& ok);
// The same up to the first double quote: decodes the bytes before it (all of them when there
// is none) and returns its position (or bytes.size()); `to` moves to the end of what was
// written.
qsizetype decodeToUtf8UntilQuote(QByteArrayView bytes, char*& to, bool& ok);
constexpr qsizetype decodedRoom(qsizetype bytes)
{
    return 3 * bytes + 3; // a half-width katakana and U+FFFD take three bytes for one
}

// Appends the code page 932 bytes of a text that a file of the program can hold; false when
// it cannot (see firstUnstorable), and then `out` may hold part of the text. The writers'
// fast paths, from UTF-16 and from UTF-8 (a broken UTF-8 sequence is refused too).
bool appendStorable(QStringView text, QByteArray& out);
bool appendStorableUtf8(QByteArrayView utf8, QByteArray& out);
// The same into memory with room for utf8.size() bytes (the code page 932 form is never
// longer); the end of what was written, or nullptr when the text cannot be held.
char* encodeStorableUtf8(QByteArrayView utf8, char* to);

// Encodes text; nothing when a character has no code in code page 932.
std::optional<QByteArray> encode(QStringView text);

// The position of the first character that a file of the program cannot hold (no code in
// code page 932, or a double quote, which the records cannot carry), or -1.
qsizetype firstUnstorable(QStringView text);

// Input methods on Linux type some characters under code points that code page 932 holds
// only as their look-alikes: 〜 − — ‖ ¢ £ ¬ ¥ ‾ become ～ － ― ∥ ￠ ￡ ￢ ￥ ￣.
QString withLookalikes(QString text);

} // namespace rokutama::Cp932
