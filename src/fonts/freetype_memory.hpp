// A FreeType library instance that allocates through the program's own
// memory functions, which note every allocation that fails.
//
// FreeType does not always report a failed allocation: loading a face, for
// one, quietly leaves its family and style names empty when the memory for
// them is refused. So every call into FreeType is followed by a look at the
// note: an allocation that failed during the call means the process ran
// out of memory, whatever the call returned, and the run ends with
// std::bad_alloc like any other allocation failure.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include <ft2build.h>
#include FT_FREETYPE_H

// Memory functions for FreeType that count refused allocations.
struct NotedMemory {
    FT_MemoryRec_ functions;  // what FreeType calls; `user` points back here
    std::uint64_t failedAllocations = 0;
};

struct FreeTypeLibraryDone {
    void operator()(FT_Library library) const;
};
using FreeTypeLibraryHandle = std::unique_ptr<std::remove_pointer_t<FT_Library>, FreeTypeLibraryDone>;

// Starts FreeType with the default modules, allocating through `memory`
// (which must outlive the library). Throws std::bad_alloc when an
// allocation failed meanwhile; returns null when FreeType does not start
// for any other reason.
FreeTypeLibraryHandle newFreeTypeLibrary(NotedMemory& memory);

// Throws std::bad_alloc when an allocation through `memory` has failed:
// called after every FreeType call. `memory` is the FT_Memory of a library
// made by newFreeTypeLibrary (a face's `memory` field is that too); the
// memory of a library started otherwise is never checked.
void throwIfAllocationFailed(FT_Memory memory);
