// Owning handles for FreeType objects, each closed by the call that
// matches how it was made.
#pragma once

#include <memory>
#include <type_traits>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H  // FT_Done_Library

// A library made with FT_New_Library on memory functions of its own
// (newFreeTypeLibrary): FT_Done_Library leaves those functions alone.
struct FreeTypeLibraryDone {
    void operator()(FT_Library library) const { FT_Done_Library(library); }
};
using FreeTypeLibraryHandle = std::unique_ptr<std::remove_pointer_t<FT_Library>, FreeTypeLibraryDone>;

// A library started by FT_Init_FreeType on FreeType's own memory functions:
// FT_Done_FreeType releases them too.
struct FreeTypeInitDone {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using InitFreeTypeHandle = std::unique_ptr<std::remove_pointer_t<FT_Library>, FreeTypeInitDone>;

// FT_Init_FreeType's library, or null when FreeType does not start.
inline InitFreeTypeHandle initFreeType() {
    FT_Library library = nullptr;
    return InitFreeTypeHandle(FT_Init_FreeType(&library) == 0 ? library : nullptr);
}

// A face, closed before the library it was opened with.
struct FreeTypeFaceDone {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FreeTypeFaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, FreeTypeFaceDone>;
