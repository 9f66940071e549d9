#include "fonts/freetype_memory.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include FT_MODULE_H

namespace {

NotedMemory& notes(FT_Memory memory) { return *static_cast<NotedMemory*>(memory->user); }

bool fromReserve(const NotedMemory& notes, const void* block) {
    const auto* byte = static_cast<const unsigned char*>(block);
    const unsigned char* start = notes.reserve.get();
    return byte >= start && byte < start + NotedMemory::kReserveBytes;
}

// The run ends here: FreeType can not be handed a refusal, and an exception
// can not pass through its C code.
[[noreturn]] void endRunOutOfMemory(NotedMemory& notes) {
    try {
        if (notes.reportOutOfMemory) notes.reportOutOfMemory();
    } catch (...) {
        // The report is lost; the status still says the run failed.
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

// The next block of the reserve. Nothing given out is ever taken back: the
// run ends as out of memory after the FreeType call that took it.
void* takeFromReserve(NotedMemory& notes, std::size_t size) {
    const std::size_t alignment = alignof(std::max_align_t);
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    if (rounded < size || rounded > NotedMemory::kReserveBytes - notes.reserveUsed) {
        endRunOutOfMemory(notes);
    }
    void* block = notes.reserve.get() + notes.reserveUsed;
    notes.reserveUsed += rounded;
    return block;
}

// The system's memory, or when it refuses, a note and the reserve's.
void* obtain(NotedMemory& notes, std::size_t size) {
    void* block = std::malloc(size);
    if (block != nullptr) return block;
    ++notes.failedAllocations;
    return takeFromReserve(notes, size);
}

void* allocate(FT_Memory memory, long size) { return obtain(notes(memory), static_cast<std::size_t>(size)); }

void release(FT_Memory memory, void* block) {
    if (!fromReserve(notes(memory), block)) std::free(block);
}

void* reallocate(FT_Memory memory, long currentSize, long newSize, void* block) {
    NotedMemory& noted = notes(memory);
    const std::size_t size = static_cast<std::size_t>(newSize);
    const bool reserved = fromReserve(noted, block);
    if (!reserved) {
        if (void* moved = std::realloc(block, size)) return moved;
        ++noted.failedAllocations;
    }
    // A block of the reserve, or one the system would not grow: a new block
    // with the old content.
    void* moved = reserved ? obtain(noted, size) : takeFromReserve(noted, size);
    std::memcpy(moved, block, std::min(static_cast<std::size_t>(currentSize), size));
    release(memory, block);
    return moved;
}

}  // namespace

FreeTypeLibraryHandle newFreeTypeLibrary(NotedMemory& memory) {
    memory.reserve.reset(new unsigned char[NotedMemory::kReserveBytes]);  // left unwritten
    memory.reserveUsed = 0;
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
