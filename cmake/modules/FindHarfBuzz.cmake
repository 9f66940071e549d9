# FindHarfBuzz: the HarfBuzz text shaping library as the imported target
# HarfBuzz::HarfBuzz.
#
# pkg-config is asked first (it also gives a static library's own
# dependencies, as a cross build's prefix needs them); without it, or
# without its answer, the header and library are looked for directly, in
# CMAKE_PREFIX_PATH among others. Sets HarfBuzz_FOUND, HarfBuzz_VERSION,
# HarfBuzz_INCLUDE_DIRS and HarfBuzz_LIBRARIES.
include(FindPackageHandleStandardArgs)

find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
    pkg_check_modules(PC_HARFBUZZ QUIET harfbuzz)
endif()

find_path(HarfBuzz_INCLUDE_DIR NAMES hb.h
    HINTS ${PC_HARFBUZZ_INCLUDE_DIRS}
    PATH_SUFFIXES harfbuzz)
find_library(HarfBuzz_LIBRARY NAMES harfbuzz
    HINTS ${PC_HARFBUZZ_LIBRARY_DIRS})

if(PC_HARFBUZZ_VERSION)
    set(HarfBuzz_VERSION ${PC_HARFBUZZ_VERSION})
elseif(HarfBuzz_INCLUDE_DIR AND EXISTS "${HarfBuzz_INCLUDE_DIR}/hb-version.h")
    file(STRINGS "${HarfBuzz_INCLUDE_DIR}/hb-version.h" version_line REGEX "#define HB_VERSION_STRING")
    string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" HarfBuzz_VERSION "${version_line}")
endif()

find_package_handle_standard_args(HarfBuzz
    REQUIRED_VARS HarfBuzz_LIBRARY HarfBuzz_INCLUDE_DIR
    VERSION_VAR HarfBuzz_VERSION)

if(HarfBuzz_FOUND)
    set(HarfBuzz_INCLUDE_DIRS ${HarfBuzz_INCLUDE_DIR})
    set(HarfBuzz_LIBRARIES ${HarfBuzz_LIBRARY})
    if(NOT TARGET HarfBuzz::HarfBuzz)
        add_library(HarfBuzz::HarfBuzz UNKNOWN IMPORTED)
        set_target_properties(HarfBuzz::HarfBuzz PROPERTIES
            IMPORTED_LOCATION "${HarfBuzz_LIBRARY}"
            INTERFACE_INCLUDE_DIRECTORIES "${HarfBuzz_INCLUDE_DIR}")
        # A static library's own dependencies (a cross build links static),
        # beside the library itself, as pkg-config --static lists them.
        if(HarfBuzz_LIBRARY MATCHES "\\.a$" AND PC_HARFBUZZ_STATIC_LIBRARIES)
            set(extra ${PC_HARFBUZZ_STATIC_LIBRARIES})
            list(REMOVE_ITEM extra harfbuzz)
            set_target_properties(HarfBuzz::HarfBuzz PROPERTIES
                INTERFACE_LINK_LIBRARIES "${extra}"
                INTERFACE_LINK_DIRECTORIES "${PC_HARFBUZZ_STATIC_LIBRARY_DIRS}")
        endif()
    endif()
endif()
mark_as_advanced(HarfBuzz_INCLUDE_DIR HarfBuzz_LIBRARY)
