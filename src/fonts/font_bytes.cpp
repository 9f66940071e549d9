/*
 * Holds either the caller's shared bytes or the whole file as read; load clears first, so a failed
 * load holds nothing.
 */
#include "fonts/font_bytes.hpp"

bool FontBytes::load(const std::string& path, const std::shared_ptr<const std::vector<std::uint8_t>>& given) {
    clear();
    if (given) {
        given_ = given;
        return true;
    }
    return path.find('\0') == std::string::npos && platform::readRegularFile(path, read_);
}

void FontBytes::clear() {
    read_ = {};
    given_.reset();
}
