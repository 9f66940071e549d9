// A JSON reader for what glyphkiln-inspect --json writes: objects, arrays,
// strings and integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct JsonValue {
    enum class Kind { Object, Array, String, Integer };
    Kind kind = Kind::Object;
    std::size_t offset = 0;  // of its first byte in the text
    std::vector<std::pair<std::string, JsonValue>> members;  // Object, in text order
    std::vector<JsonValue> items;                             // Array
    std::string text;         // String: code point n as byte n (escapes \u0000 to \u00ff)
    std::int64_t integer = 0; // Integer

    // The member `key` of an object, or nullptr.
    const JsonValue* find(const std::string& key) const;
};

// Parses `text`, one value with blanks around it. Strings hold bytes:
// bytes other than the escapes pass as they are (so UTF-8 stays UTF-8, as
// the export writes it), and each escape gives the byte of its code
// (\" \\ \/ \b \f \n \r \t, and \u0000 to \u00ff; the export writes no
// other). Throws std::runtime_error("JSON offset N: ...") at the first
// byte that does not fit: true, false, null and numbers with a fraction or
// an exponent among them, as the export writes none; an integer beyond
// 64 bits; a key twice in one object; nesting deeper than 64.
JsonValue parseJson(const std::string& text);
