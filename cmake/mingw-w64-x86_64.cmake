# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compilers.
#
#   cmake -S . -B build-windows -G Ninja \
#       -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#       -DCMAKE_PREFIX_PATH=$PWD/build-windows/deps/prefix
#
# The prefix is where scripts/build-windows-deps installs static FreeType,
# libpng and GoogleTest. Executables link fully static (libstdc++,
# libwinpthread, libgcc), so they need no DLL beyond the system ones, and run
# under Wine through scripts/wine-run (the cross-compiling emulator, which is
# what CTest and gtest_discover_tests call).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GLYPHKILN_MINGW_TRIPLET x86_64-w64-mingw32)
# The -posix variants: their libstdc++ has std::thread and std::mutex, which
# the win32-threads variant lacks and GoogleTest needs.
set(CMAKE_C_COMPILER ${GLYPHKILN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GLYPHKILN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${GLYPHKILN_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${GLYPHKILN_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${GLYPHKILN_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# Headers and libraries only from the MinGW tree and the given prefixes,
# programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${GLYPHKILN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# CMAKE_PREFIX_PATH entries are absolute host paths; let them through the
# root-path restriction as they are.
list(APPEND CMAKE_FIND_ROOT_PATH /)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian's MinGW zlib ships libz.dll.a beside libz.a, and the DLL itself is not
# installed anywhere: take the static library.
set(ZLIB_USE_STATIC_LIBS ON)

# FindFreetype makes a Freetype::Freetype that lacks the zlib a static FreeType
# needs; the module in this folder adds it.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/mingw-w64)

# The Wine prefix lives in the build tree: BUILD_DIR/wineprefix.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    get_filename_component(_glyphkiln_wine_run ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ABSOLUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        /usr/bin/env;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;${_glyphkiln_wine_run}
        CACHE STRING "Runs the cross-built .exe files under Wine")
endif()
