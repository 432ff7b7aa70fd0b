#pragma once

#include "ledger/ParallelSizes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace rokutama::Cp932 {

// Code page 932 (Windows Shift_JIS) as Qt's "windows-31j" codec defines it, with the control
// bytes 0x1A, 0x1C and 0x7F standing for themselves as on Windows (ICU swaps them), and only
// codes that read back as the same character used for writing.

// Bytes that do not decode are kept, never replaced: each such byte b becomes the one
// character U+F700 + b, from a stretch of the private use area that no code of code page 932
// stands for (its user-defined area ends at U+E757), and every writer writes that character
// back as the byte b. So a file opened and saved unchanged keeps its bytes. A byte that begins
// no character, and a lead byte without its trail byte, is kept alone; a lead and a trail byte
// that stand for no character are kept both. Only bytes 0x40 to 0xFF are ever kept (every byte
// below 0x40 decodes), so a kept byte is never a quote, a comma or a line end.
constexpr char16_t KeptByteBase = 0xF700;
constexpr bool isKeptByte(QChar c)
{
    return c.unicode() >= KeptByteBase + 0x40 && c.unicode() <= KeptByteBase + 0xFF;
}
// Whether a text holds a kept byte (eight characters at a time: a text of millions of
// characters is looked through in a few milliseconds).
bool holdsKeptByte(QStringView text);
constexpr uchar keptByte(QChar c) // the byte that a kept-byte character stands for
{
    return uchar(c.unicode() - KeptByteBase);
}
constexpr QChar keptByteChar(uchar b) // b >= 0x40
{
    return QChar(char16_t(KeptByteBase + b));
}

// Decodes bytes. `undecodable`, when given, grows by the number of places that did not
// decode: each run of kept bytes in a row counts once.
QString decode(QByteArrayView bytes, qsizetype* undecodable = nullptr);

// Appends the UTF-8 form of the decoded bytes to `out`; the number of places that did not
// decode (0 when all did). The reader's path for long texts.
qsizetype appendUtf8(QByteArrayView bytes, QByteArray& out);
// The same into memory with room for decodedRoom(bytes.size()) bytes; the end of what was
// written. `undecodable` grows by the places that did not decode.
char* decodeToUtf8(QByteArrayView bytes, char* to, qsizetype& undecodable);
// The same up to the first double quote: decodes the bytes before it (all of them when there
// is none) and returns its position (or bytes.size()); `to` moves to the end of what was
// written.
qsizetype decodeToUtf8UntilQuote(QByteArrayView bytes, char*& to, qsizetype& undecodable);
constexpr qsizetype decodedRoom(qsizetype bytes)
{
    return 3 * bytes + 3; // a half-width katakana and a kept byte take three bytes for one
}

// A long text whose UTF-8 form must take its exact length where it goes: its length is
// counted first, then the text is decoded straight to where it belongs. A text of many MiB,
// as one field of a hand-made file may be, is done in parts on several threads, cut where no
// pair is split. The bytes must stay as they are until decodeTo.
class LongText {
public:
    explicit LongText(QByteArrayView bytes);
    LongText(const LongText&) = delete;
    LongText& operator=(const LongText&) = delete;

    qsizetype size() const { return m_size; } // bytes of UTF-8
    // Decodes the text to `to` (room for size() bytes); the end of what was written.
    char* decodeTo(char* to);
    // The places that did not decode, once decodeTo has run.
    qsizetype undecodable() const { return m_undecodable; }

    // From this many bytes on, a text is done on several threads.
    static constexpr qsizetype ParallelFrom = ParallelSizes::LongCp932TextFrom;

private:
    QByteArrayView m_bytes;
    std::vector<qsizetype> m_cuts;    // where each part begins, and the end
    std::vector<qsizetype> m_lengths; // the UTF-8 length of each part
    qsizetype m_size = 0;
    qsizetype m_undecodable = 0;
};

// Appends the code page 932 bytes of a text that a file of the program can hold, kept bytes
// written back as the bytes they stand for; false when it cannot (see firstUnwritable), and
// then `out` may hold part of the text. The writers' fast paths, from UTF-16 and from UTF-8 (a
// broken UTF-8 sequence is refused too).
bool appendStorable(QStringView text, QByteArray& out);
bool appendStorableUtf8(QByteArrayView utf8, QByteArray& out);
// The same into memory with room for utf8.size() bytes (the code page 932 form is never
// longer); the end of what was written, or nullptr when the text cannot be held.
char* encodeStorableUtf8(QByteArrayView utf8, char* to);
// The same over several fields at once, separated by `separator` (a byte that UTF-8 never
// holds): each separator is written as the three bytes `","`, so that a whole record goes in
// one pass; room for utf8.size() + 2 bytes per separator. When a text cannot be held, nullptr
// is returned and `separators` says how many separators came before it.
char* encodeStorableFieldsUtf8(QByteArrayView utf8, char separator, char* to, int& separators);

// Encodes text, kept bytes as the bytes they stand for; nothing when a character has no code
// in code page 932.
std::optional<QByteArray> encode(QStringView text);

// The position of the first character that a text typed by the user may not hold: one without
// a code in code page 932, a double quote (which the records cannot carry), or a kept byte
// (which only a file that did not decode can bring); or -1.
qsizetype firstUnstorable(QStringView text);
// The position of the first character that the writers refuse: as firstUnstorable, but kept
// bytes are written back; or -1.
qsizetype firstUnwritable(QStringView text);

// Input methods on Linux type some characters under code points that code page 932 holds
// only as their look-alikes: 〜 − — ‖ ¢ £ ¬ ¥ ‾ become ～ － ― ∥ ￠ ￡ ￢ ￥ ￣.
QString withLookalikes(QString text);

} // namespace rokutama::Cp932
