# Builds the viewer page template at build time: the style and script of
# tools/exports/html/ inlined into viewer.html, the Content-Security-Policy filled
# with their SHA-256 hashes, and the whole page written as a C++ header of
# bytes (OUTPUT). The program only adds the atlas's data at the marker.
#   cmake -DSOURCE_DIR=tools/exports/html -DOUTPUT=viewer_page.hpp -P embed_page.cmake

# Standard base64 of a hex string of whole bytes.
function(hex_to_base64 hex out)
    set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
    string(LENGTH "${hex}" length)
    set(result "")
    set(i 0)
    while(i LESS length)
        # Up to three bytes make one group of four characters.
        set(value 0)
        set(bytes 0)
        foreach(k 0 1 2)
            math(EXPR at "${i} + ${k} * 2")
            set(byte 0)
            if(at LESS length)
                string(SUBSTRING "${hex}" ${at} 2 pair)
                math(EXPR byte "0x${pair}")
                math(EXPR bytes "${bytes} + 1")
            endif()
            math(EXPR value "(${value} << 8) | ${byte}")
        endforeach()
        foreach(k 0 1 2 3)
            math(EXPR shift "18 - 6 * ${k}")
            math(EXPR index "(${value} >> ${shift}) & 63")
            if(k GREATER bytes)
                string(APPEND result "=")
            else()
                string(SUBSTRING "${alphabet}" ${index} 1 char)
                string(APPEND result "${char}")
            endif()
        endforeach()
        math(EXPR i "${i} + 6")
    endwhile()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(READ "${SOURCE_DIR}/viewer.html" page)
file(READ "${SOURCE_DIR}/viewer.css" style)
file(READ "${SOURCE_DIR}/viewer.js" script)

# Inline style and script end at the first closing tag of their kind.
string(TOLOWER "${style}" lower_style)
string(TOLOWER "${script}" lower_script)
if(lower_style MATCHES "</style")
    message(FATAL_ERROR "viewer.css must not hold </style")
endif()
if(lower_script MATCHES "</script")
    message(FATAL_ERROR "viewer.js must not hold </script")
endif()
if("${style}${script}" MATCHES "GLYPHKILN-DATA")
    message(FATAL_ERROR "the style and script must not hold the data marker")
endif()

string(SHA256 style_hex "${style}")
string(SHA256 script_hex "${script}")
hex_to_base64("${style_hex}" style_hash)
hex_to_base64("${script_hex}" script_hash)
set(csp "default-src 'none'; img-src data: blob:; style-src 'sha256-${style_hash}'; script-src 'sha256-${script_hash}'; base-uri 'none'; form-action 'none'")

foreach(marker @CSP@ @STYLE@ @SCRIPT@ @DATA@)
    string(FIND "${page}" "${marker}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "viewer.html lacks the marker ${marker}")
    endif()
endforeach()
# The style and script go in last, so that markers inside them stay text.
string(REPLACE "@CSP@" "${csp}" page "${page}")
string(REPLACE "@DATA@" "<!--GLYPHKILN-DATA-->" page "${page}")
string(FIND "${page}" "@SCRIPT@" script_at)
string(FIND "${page}" "@STYLE@" style_at)
string(SUBSTRING "${page}" 0 ${style_at} before_style)
math(EXPR after_style "${style_at} + 7")
math(EXPR between_length "${script_at} - ${after_style}")
string(SUBSTRING "${page}" ${after_style} ${between_length} between)
math(EXPR after_script "${script_at} + 8")
string(SUBSTRING "${page}" ${after_script} -1 after)
set(page "${before_style}${style}${between}${script}${after}")

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(WRITE "${output_dir}/viewer_page.html" "${page}")
file(READ "${output_dir}/viewer_page.html" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from tools/exports/html/ by embed_page.cmake; edit those files instead.\n"
"#pragma once\n\n"
"// The viewer page; the atlas's data goes in place of kViewerDataMarker.\n"
"constexpr unsigned char kViewerPage[] = {\n${bytes}\n};\n"
"constexpr char kViewerDataMarker[] = \"<!--GLYPHKILN-DATA-->\";\n")
# Only a changed header makes the inspector build again.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
