// A FreeType library instance that allocates through the program's own
// memory functions, which note every allocation the system refuses and
// never hand FreeType a refusal.
//
// FreeType 2.12.1 does not survive every refused allocation. Two paths
// crash: in FT_Load_Glyph with hinting, tt_size_init_bytecode
// (truetype/ttobjs.c) goes on when TT_New_Context could not allocate the
// execution context or its call stack, and tt_size_run_fpgm hands the null
// context to TT_Load_Context, which writes through it; in
// FT_New_Memory_Face with the BDF driver, a hash whose bucket array could
// not be allocated (hash_init, or hash_rehash, which doubles the size
// first, in base/fthash.c) keeps its size with no array, and the clean-up
// of bdf_load_font (bdf_free_font, then ft_hash_str_free) walks that size
// through the null array. Nor does FreeType report every refusal: loading
// a face quietly leaves its family and style names empty when the memory
// for them is refused.
//
// So when the system refuses, the block comes from a reserve that belongs
// to the library instance, set aside when the instance is made: the
// FreeType call runs to its end along its ordinary path, and the
// throwIfAllocationFailed that follows the FreeType calls ends the run with
// std::bad_alloc like any other allocation failure. When the reserve
// can not give the block either, the memory functions end the run
// themselves (OutOfMemoryReport).
//
// Nothing here is shared between instances: several may run at once on
// different threads, each used by one thread at a time, as FreeType
// requires of a library instance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "fonts/freetype_handles.hpp"

// Prints that the run ran out of memory, as the program's entry prints a
// std::bad_alloc that reaches it. Called when neither the system nor the
// reserve can give FreeType a block, where no exception may be thrown (the
// caller is FreeType's C code); the run then ends at once with status 1,
// which is what the entry returns after any failure. Nothing is unwound
// and no destructor runs: both programs call FreeType only before any
// output is staged.
using OutOfMemoryReport = std::function<void()>;

// The memory functions of one FreeType library instance, the note of the
// allocations the system refused and the reserve. One library at most
// allocates through it.
struct NotedMemory {
    explicit NotedMemory(OutOfMemoryReport report) : reportOutOfMemory(std::move(report)) {}
    NotedMemory(const NotedMemory&) = delete;
    NotedMemory& operator=(const NotedMemory&) = delete;

    // What refusals may take from the reserve in all before the run ends.
    // The most a refusal took, with every allocation from some point on or
    // every one from some size up refused, was 55,952 bytes with the test
    // and benchmark fonts (a glyph at 256 pixels, most of it its bitmap);
    // the bitmap grows with the square of the size, and 256 KiB covers the
    // printable ASCII glyphs of these fonts up to 500 pixels. The reserve
    // is not written to before a refusal, but it may take up memory the run
    // had freed before, which can raise the run's peak by up to its size.
    static constexpr std::size_t kReserveBytes = std::size_t{256} << 10;

    FT_MemoryRec_ functions{};  // what FreeType calls; `user` points back here
    std::uint64_t failedAllocations = 0;
    std::unique_ptr<unsigned char[]> reserve;  // kReserveBytes, set aside by newFreeTypeLibrary
    std::size_t reserveUsed = 0;
    OutOfMemoryReport reportOutOfMemory;
};

// Sets the reserve aside and starts FreeType with the default modules,
// allocating through `memory` (which must outlive the library). Throws
// std::bad_alloc when an allocation failed meanwhile; returns null when
// FreeType does not start for any other reason.
FreeTypeLibraryHandle newFreeTypeLibrary(NotedMemory& memory);

// Throws std::bad_alloc when an allocation through `memory` has failed:
// called after FreeType calls. `memory` is the FT_Memory of a library
// made by newFreeTypeLibrary (a face's `memory` field is that too); the
// memory of a library started otherwise is never checked.
void throwIfAllocationFailed(FT_Memory memory);
