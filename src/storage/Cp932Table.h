#pragma once

#include <QtGlobal>

#include <array>
#include <memory>

namespace rokutama {

// The tables behind the code page 932 conversions, worked out from Qt's own "windows-31j"
// codec: the UTF-8 form of every byte and every lead/trail pair that stands for a character,
// and the code of every character of the Basic Multilingual Plane that has one. The build
// works them out and compiles them into the program (Cp932TableGenerate), so that a start
// does not spend its first milliseconds asking the codec about sixty thousand characters.
//
// Two departures from Qt's codec, both to match code page 932 as Windows has it: the control
// bytes 0x1A, 0x1C and 0x7F stand for U+001A, U+001C and U+007F (ICU swaps them), and a
// character has a code only when that code reads back as the same character.
struct Cp932Table {
    struct Utf8 {
        char bytes[3] = {};
        quint8 length = 0; // 0: the byte or pair stands for no character
    };
    static constexpr quint16 NoCode = 0xFFFF;

    std::array<Utf8, 256> single{};     // lead bytes and unused bytes have length 0
    std::array<Utf8, 60 * 256> pairs{}; // indexed by pairIndex
    std::array<quint16, 65536> reverse; // UTF-16 unit → code (< 0x100 for one byte)

    // The tables compiled into the program.
    static const Cp932Table& instance();
    // The tables worked out afresh from the codec, as the build does.
    static std::unique_ptr<Cp932Table> fromCodec();

    static constexpr bool isLead(uchar b)
    {
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    }
    static constexpr bool isTrail(uchar b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
    static constexpr int pairIndex(uchar lead, uchar trail)
    {
        return ((lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31) << 8) | trail;
    }
    const Utf8& pair(uchar lead, uchar trail) const { return pairs[pairIndex(lead, trail)]; }
};

} // namespace rokutama
