#include "fonts/freetype_memory.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include FT_MODULE_H

namespace {

NotedMemory& notes(FT_Memory memory) { return *static_cast<NotedMemory*>(memory->user); }

// Memory handed out once the system refuses, so that the FreeType call that
// met the refusal runs to its end along its ordinary path: its
// out-of-memory paths are rarely run and some of them crash. The run ends
// as out of memory after that call all the same, so nothing given out here
// is ever taken back. (Untouched, it costs no memory.)
constexpr std::size_t kReserveBytes = std::size_t{8} << 20;
alignas(alignof(std::max_align_t)) unsigned char reserve[kReserveBytes];
std::size_t reserveUsed = 0;

bool fromReserve(const void* block) {
    const auto* byte = static_cast<const unsigned char*>(block);
    return byte >= reserve && byte < reserve + kReserveBytes;
}

void* takeFromReserve(std::size_t size) {
    const std::size_t alignment = alignof(std::max_align_t);
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    if (rounded < size || rounded > kReserveBytes - reserveUsed) return nullptr;
    void* block = reserve + reserveUsed;
    reserveUsed += rounded;
    return block;
}

// The system's memory, or when it refuses, a note and the reserve's.
void* obtain(FT_Memory memory, std::size_t size) {
    void* block = std::malloc(size);
    if (block != nullptr) return block;
    ++notes(memory).failedAllocations;
    return takeFromReserve(size);
}

void* allocate(FT_Memory memory, long size) { return obtain(memory, static_cast<std::size_t>(size)); }

void release(FT_Memory, void* block) {
    if (!fromReserve(block)) std::free(block);
}

void* reallocate(FT_Memory memory, long currentSize, long newSize, void* block) {
    const std::size_t size = static_cast<std::size_t>(newSize);
    if (!fromReserve(block)) {
        if (void* moved = std::realloc(block, size)) return moved;
        ++notes(memory).failedAllocations;
    }
    // A block of the reserve, or one the system would not grow: a new block
    // with the old content.
    void* moved = fromReserve(block) ? obtain(memory, size) : takeFromReserve(size);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, block, std::min(static_cast<std::size_t>(currentSize), size));
    release(memory, block);
    return moved;
}

}  // namespace

void FreeTypeLibraryDone::operator()(FT_Library library) const { FT_Done_Library(library); }

FreeTypeLibraryHandle newFreeTypeLibrary(NotedMemory& memory) {
    memory.functions.user = &memory;
    memory.functions.alloc = allocate;
    memory.functions.free = release;
    memory.functions.realloc = reallocate;
    FT_Library raw = nullptr;
    const FT_Error error = FT_New_Library(&memory.functions, &raw);
    FreeTypeLibraryHandle library(error == 0 ? raw : nullptr);
    if (library) {
        // What FT_Init_FreeType adds: every module built in, and the
        // properties the environment asks for.
        FT_Add_Default_Modules(library.get());
        FT_Set_Default_Properties(library.get());
    }
    throwIfAllocationFailed(&memory.functions);
    return library;
}

void throwIfAllocationFailed(FT_Memory memory) {
    // A library started otherwise (FreeType's own memory functions) keeps
    // no note to look at.
    if (memory->alloc != allocate) return;
    if (notes(memory).failedAllocations != 0) throw std::bad_alloc();
}
