// Characters named in messages and reports.
#pragma once

#include <cstdint>
#include <string>

// A character for people: the character itself in UTF-8 and its code,
// "é (233)", or the code alone for a control character, "(9)".
std::string describeCharacter(std::uint8_t character);
