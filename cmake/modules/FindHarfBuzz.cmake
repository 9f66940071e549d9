# Finds HarfBuzz with its FreeType functions (hb-ft.h) and makes the imported
# target HarfBuzz::HarfBuzz.
#
#   find_package(HarfBuzz REQUIRED)
#   target_link_libraries(tool PRIVATE HarfBuzz::HarfBuzz)
#
# Native builds take pkg-config's harfbuzz (Debian's libharfbuzz-dev) as the
# hint; cross builds do not ask the host's pkg-config, whose answer is the
# host's library, and search CMAKE_PREFIX_PATH (the MinGW build passes
# build-windows/deps/prefix, where scripts/build-windows-deps installs a static
# libharfbuzz.a). hb-ft.h includes FreeType's headers, and a static HarfBuzz
# needs FreeType after it at link time, so the target carries
# Freetype::Freetype (which, in the MinGW build, brings libpng and zlib along).
#
# Sets HarfBuzz_FOUND, HarfBuzz_VERSION, HarfBuzz_INCLUDE_DIRS and
# HarfBuzz_LIBRARIES.

if(NOT CMAKE_CROSSCOMPILING)
    find_package(PkgConfig QUIET)
    if(PKG_CONFIG_FOUND)
        pkg_check_modules(PC_HarfBuzz QUIET harfbuzz)
    endif()
endif()

find_path(HarfBuzz_INCLUDE_DIR NAMES hb.h
    HINTS ${PC_HarfBuzz_INCLUDEDIR} ${PC_HarfBuzz_INCLUDE_DIRS}
    PATH_SUFFIXES harfbuzz)
find_library(HarfBuzz_LIBRARY NAMES harfbuzz
    HINTS ${PC_HarfBuzz_LIBDIR} ${PC_HarfBuzz_LIBRARY_DIRS})

if(HarfBuzz_INCLUDE_DIR AND EXISTS ${HarfBuzz_INCLUDE_DIR}/hb-version.h)
    file(STRINGS ${HarfBuzz_INCLUDE_DIR}/hb-version.h _glyphkiln_hb_version
        REGEX "^#define HB_VERSION_STRING \"[^\"]*\"")
    string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" HarfBuzz_VERSION "${_glyphkiln_hb_version}")
    unset(_glyphkiln_hb_version)
endif()

# A HarfBuzz built without FreeType has no hb-ft.h.
set(HarfBuzz_FT_HEADER HarfBuzz_FT_HEADER-NOTFOUND)
if(HarfBuzz_INCLUDE_DIR AND EXISTS ${HarfBuzz_INCLUDE_DIR}/hb-ft.h)
    set(HarfBuzz_FT_HEADER ${HarfBuzz_INCLUDE_DIR}/hb-ft.h)
endif()

if(HarfBuzz_FIND_REQUIRED)
    find_package(Freetype REQUIRED)
else()
    find_package(Freetype QUIET)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(HarfBuzz
    REQUIRED_VARS HarfBuzz_LIBRARY HarfBuzz_INCLUDE_DIR HarfBuzz_FT_HEADER FREETYPE_FOUND
    VERSION_VAR HarfBuzz_VERSION)
mark_as_advanced(HarfBuzz_INCLUDE_DIR HarfBuzz_LIBRARY)

if(HarfBuzz_FOUND)
    set(HarfBuzz_INCLUDE_DIRS ${HarfBuzz_INCLUDE_DIR} ${FREETYPE_INCLUDE_DIRS})
    set(HarfBuzz_LIBRARIES ${HarfBuzz_LIBRARY} ${FREETYPE_LIBRARIES})
endif()
if(HarfBuzz_FOUND AND NOT TARGET HarfBuzz::HarfBuzz)
    add_library(HarfBuzz::HarfBuzz UNKNOWN IMPORTED)
    set_target_properties(HarfBuzz::HarfBuzz PROPERTIES
        IMPORTED_LOCATION ${HarfBuzz_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${HarfBuzz_INCLUDE_DIR}
        INTERFACE_LINK_LIBRARIES Freetype::Freetype)
endif()
