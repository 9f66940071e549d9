/*
 * Grows the buffer that readRegularFile reads into, copying the kept bytes into a new allocation.
 */
#include <algorithm>
#include <cstring>

#include "platform/files.hpp"

namespace platform {

void growFileBytes(FileBytes& bytes, std::size_t& capacity, std::size_t needed) {
    if (needed <= capacity) return;
    // Doubling, for example capacity 100 and needed 101 gives 200.
    const std::size_t grown = std::max(needed, 2 * capacity);
    std::unique_ptr<unsigned char[]> larger(new unsigned char[grown]);
    if (bytes.size != 0) std::memcpy(larger.get(), bytes.data.get(), bytes.size);
    bytes.data = std::move(larger);
    capacity = grown;
}

}  // namespace platform
