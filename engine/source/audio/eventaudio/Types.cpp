/*
 * Converts a Guid to and from its braced text form, with DashAfter giving ToString and Parse the
 * same dash positions.
 */
#include "audio/eventaudio/Types.h"

#include "core/HexDigit.h"

#include <cstdio>

namespace Tovel::EventAudio {

namespace {
// Byte index at which each dash of the text form follows.
constexpr bool DashAfter(size_t byte)
{
    // Gives groups of 8, 4, 4, 4 and 12 digits.
    return byte == 3 || byte == 5 || byte == 7 || byte == 9;
}

} // namespace

std::string Guid::ToString() const
{
    std::string text = "{";
    char hex[3];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        text += hex;
        if (DashAfter(i))
            text += '-';
    }
    return text + "}";
}

bool Guid::Parse(std::string_view text, Guid& out)
{
    // Two braces, 32 digits and 4 dashes make 38, so the reads below stay inside the text.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return false;
    // Filled locally so that a failure halfway leaves out untouched.
    Guid guid;
    size_t at = 1;
    for (size_t i = 0; i < guid.bytes.size(); ++i) {
        const int high = HexDigitValue(text[at]);
        const int low = HexDigitValue(text[at + 1]);
        if (high < 0 || low < 0)
            return false;
        guid.bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
        at += 2;
        if (DashAfter(i) && text[at++] != '-')
            return false;
    }
    out = guid;
    return true;
}

} // namespace Tovel::EventAudio
