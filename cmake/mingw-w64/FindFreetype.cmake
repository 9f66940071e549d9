# CMake's own FindFreetype, plus the zlib that a static FreeType built with
# zlib support (scripts/build-windows-deps) needs at link time.
include(${CMAKE_ROOT}/Modules/FindFreetype.cmake)

if(FREETYPE_FOUND AND FREETYPE_LIBRARY MATCHES "\\.a$" AND NOT FREETYPE_LIBRARY MATCHES "\\.dll\\.a$")
    find_package(ZLIB REQUIRED)
    list(APPEND FREETYPE_LIBRARIES ZLIB::ZLIB)
    if(TARGET Freetype::Freetype)
        set_property(TARGET Freetype::Freetype APPEND PROPERTY
            INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
    endif()
endif()
