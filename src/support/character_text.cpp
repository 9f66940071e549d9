/*
 * Turns one byte, read as a Latin-1 code point, into message text: the character in UTF-8 with its
 * decimal code.
 */
#include "support/character_text.hpp"

std::string describeCharacter(std::uint8_t character) {
    const std::string code = "(" + std::to_string(character) + ")";
    if (character < 0x20 || (character >= 0x7F && character < 0xA0)) return code;
    std::string text;
    if (character < 0x80) {
        text += static_cast<char>(character);
    } else {
        // For 233: 0xC0|3 gives 0xC3, and 0x80|41 gives 0xA9, which together encode "é".
        text += static_cast<char>(0xC0 | (character >> 6));
        text += static_cast<char>(0x80 | (character & 0x3F));
    }
    return text + " " + code;
}
