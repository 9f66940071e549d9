# glyphkiln_add_atlas(<name> CONFIG <file> PADDING <n> [RAW]
#                     [OUTPUT_DIRECTORY <dir>] [WORKING_DIRECTORY <dir>])
#
# Adds the target <name>, built by default, that makes an atlas at build
# time by running glyphkiln::glyphkiln on the configuration <file> with the
# padding <n> (and `raw` with RAW).
#
# - The outputs go to OUTPUT_DIRECTORY (default ${CMAKE_CURRENT_BINARY_DIR}/<name>),
#   never beside the configuration: the program writes beside the file it
#   reads, so it reads a copy of the configuration placed there, and the
#   outputs are named after the configuration's file name.
# - The program runs in WORKING_DIRECTORY (default: the configuration's
#   folder), so relative font paths resolve as they do when the program is
#   run from that folder by hand.
# - CONFIG and WORKING_DIRECTORY are relative to ${CMAKE_CURRENT_SOURCE_DIR},
#   OUTPUT_DIRECTORY to ${CMAKE_CURRENT_BINARY_DIR}.
# - The atlas is made again when the configuration or a font it names
#   changes, and not otherwise; a changed configuration re-runs CMake, which
#   reads the font paths from it again.
# - The output paths: the target properties GLYPHKILN_IMAGE (the atlas
#   image, <base>Atlas.ovx or <base>Atlas.raw) and GLYPHKILN_DESCRIPTOR (the
#   glyph table, <base>.ovx or <base>Ascii.txt), and the same in the
#   caller's variables <name>_IMAGE and <name>_DESCRIPTOR.

include_guard(GLOBAL)
# The functions keep the policies in force where they are defined, whatever
# the calling project asks for.
cmake_policy(PUSH)
cmake_policy(VERSION 3.20)

# The font paths of a configuration file, absolute (relative ones against
# `working_directory`), in `out_var`. Follows the program's reading: each
# line trimmed of blanks, tabs and CR; blank lines and "//" lines skipped; a
# quoted path runs to the next quote, an unquoted one to the first blank.
# A malformed line is left to the program, which names it.
function(_glyphkiln_config_fonts config working_directory out_var)
    file(READ "${config}" content)
    set(fonts "")
    while(NOT content STREQUAL "")
        string(FIND "${content}" "\n" end)
        if(end EQUAL -1)
            set(line "${content}")
            set(content "")
        else()
            string(SUBSTRING "${content}" 0 ${end} line)
            math(EXPR rest "${end} + 1")
            string(SUBSTRING "${content}" ${rest} -1 content)
        endif()
        string(REGEX REPLACE "^[ \t\r]+" "" line "${line}")
        string(REGEX REPLACE "[ \t\r]+$" "" line "${line}")
        if(line STREQUAL "" OR line MATCHES "^//")
            continue()
        endif()
        if(line MATCHES "^\"([^\"]*)\"")
            set(font "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^([^ \"][^ ]*) ")
            set(font "${CMAKE_MATCH_1}")
        else()
            continue()
        endif()
        get_filename_component(font "${font}" ABSOLUTE BASE_DIR "${working_directory}")
        list(APPEND fonts "${font}")
    endwhile()
    list(REMOVE_DUPLICATES fonts)
    set(${out_var} "${fonts}" PARENT_SCOPE)
endfunction()

function(glyphkiln_add_atlas name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "RAW" "CONFIG;PADDING;OUTPUT_DIRECTORY;WORKING_DIRECTORY" "")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "glyphkiln_add_atlas: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_CONFIG)
        message(FATAL_ERROR "glyphkiln_add_atlas: CONFIG <file> is required")
    endif()
    if(NOT DEFINED arg_PADDING OR arg_PADDING STREQUAL "")
        message(FATAL_ERROR "glyphkiln_add_atlas: PADDING <n> is required")
    endif()
    if(NOT TARGET glyphkiln::glyphkiln)
        message(FATAL_ERROR "glyphkiln_add_atlas: the program glyphkiln::glyphkiln is not known here")
    endif()

    get_filename_component(config "${arg_CONFIG}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${config}" OR IS_DIRECTORY "${config}")
        message(FATAL_ERROR "glyphkiln_add_atlas: no configuration file ${config}")
    endif()
    get_filename_component(config_folder "${config}" DIRECTORY)
    set(working_directory "${config_folder}")
    if(arg_WORKING_DIRECTORY)
        get_filename_component(working_directory "${arg_WORKING_DIRECTORY}" ABSOLUTE
            BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    set(output_directory "${CMAKE_CURRENT_BINARY_DIR}/${name}")
    if(arg_OUTPUT_DIRECTORY)
        get_filename_component(output_directory "${arg_OUTPUT_DIRECTORY}" ABSOLUTE
            BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    endif()

    # The program names its outputs after the configuration's path cut before
    # its last dot; a copy named with an extension keeps that cut inside the
    # output directory even when the directory's name holds a dot.
    get_filename_component(config_name "${config}" NAME)
    if(NOT config_name MATCHES "\\.")
        string(APPEND config_name ".txt")
    endif()
    set(copy "${output_directory}/${config_name}")
    string(FIND "${copy}" "." dot REVERSE)
    string(SUBSTRING "${copy}" 0 ${dot} base)
    # Rewritten only when its content changes, and a change of the original
    # re-runs CMake, so that the font list below is read again.
    configure_file("${config}" "${copy}" COPYONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${config}")

    if(arg_RAW)
        set(image "${base}Atlas.raw")
        set(descriptor "${base}Ascii.txt")
        set(mode raw)
    else()
        set(image "${base}Atlas.ovx")
        set(descriptor "${base}.ovx")
        set(mode "")
    endif()
    _glyphkiln_config_fonts("${config}" "${working_directory}" fonts)
    # In glyphkiln's own build the name is an alias, which DEPENDS does not take.
    get_target_property(program glyphkiln::glyphkiln ALIASED_TARGET)
    if(NOT program)
        set(program glyphkiln::glyphkiln)
    endif()

    add_custom_command(
        OUTPUT "${image}" "${descriptor}"
        COMMAND ${program} "${copy}" "${arg_PADDING}" ${mode}
        WORKING_DIRECTORY "${working_directory}"
        DEPENDS "${copy}" ${fonts} ${program}
        COMMENT "Making the glyph atlas ${name}"
        VERBATIM)
    add_custom_target(${name} ALL DEPENDS "${image}" "${descriptor}")
    set_target_properties(${name} PROPERTIES
        GLYPHKILN_IMAGE "${image}"
        GLYPHKILN_DESCRIPTOR "${descriptor}")
    set(${name}_IMAGE "${image}" PARENT_SCOPE)
    set(${name}_DESCRIPTOR "${descriptor}" PARENT_SCOPE)
endfunction()

cmake_policy(POP)
