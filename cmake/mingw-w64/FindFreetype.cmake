# CMake's own FindFreetype, plus what a static FreeType needs at link time and
# the plain module leaves out: zlib and libpng, when the installed ftoption.h
# says the library was built with them (scripts/build-windows-deps does so).
include(${CMAKE_ROOT}/Modules/FindFreetype.cmake)

if(FREETYPE_FOUND AND NOT FREETYPE_LIBRARY MATCHES "\\.dll\\.a$")
    set(_glyphkiln_ft_deps)
    foreach(dir IN LISTS FREETYPE_INCLUDE_DIRS)
        if(EXISTS ${dir}/freetype/config/ftoption.h)
            file(STRINGS ${dir}/freetype/config/ftoption.h _glyphkiln_ft_options
                REGEX "^#define FT_CONFIG_OPTION_(SYSTEM_ZLIB|USE_PNG)")
            if(_glyphkiln_ft_options MATCHES "USE_PNG")
                find_package(PNG REQUIRED)
                list(APPEND _glyphkiln_ft_deps PNG::PNG)
            endif()
            if(_glyphkiln_ft_options MATCHES "SYSTEM_ZLIB")
                find_package(ZLIB REQUIRED)
                list(APPEND _glyphkiln_ft_deps ZLIB::ZLIB)
            endif()
            break()
        endif()
    endforeach()
    list(APPEND FREETYPE_LIBRARIES ${_glyphkiln_ft_deps})
    if(TARGET Freetype::Freetype AND _glyphkiln_ft_deps)
        set_property(TARGET Freetype::Freetype APPEND PROPERTY
            INTERFACE_LINK_LIBRARIES ${_glyphkiln_ft_deps})
    endif()
endif()
