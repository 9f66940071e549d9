# glyphkiln_add_atlas(<name> CONFIG <file> PADDING <n> [RAW]
#                     [OUTPUT_DIRECTORY <dir>] [WORKING_DIRECTORY <dir>]
#                     [BMFONT <dir>])
#
# Adds the target <name>, built by default, that makes an atlas at build
# time with the program glyphkiln::program from the configuration <file> with the
# padding <n> (and `raw` with RAW).
#
# - The outputs go to OUTPUT_DIRECTORY (default ${CMAKE_CURRENT_BINARY_DIR}/<name>),
#   never beside the configuration, named after the configuration's file
#   name: ui.txt gives uiAtlas.ovx and ui.ovx (uiAtlas.raw and uiAscii.txt
#   with RAW). The bytes are those of a run by hand in the configuration's
#   folder.
# - Relative font paths resolve against WORKING_DIRECTORY (default: the
#   configuration's folder), as when the program is run there by hand. (The
#   program writes beside the configuration it reads, so it runs in the
#   output directory on a copy whose relative font paths are made absolute.)
# - CONFIG and WORKING_DIRECTORY are relative to ${CMAKE_CURRENT_SOURCE_DIR},
#   OUTPUT_DIRECTORY to ${CMAKE_CURRENT_BINARY_DIR}.
# - The atlas is made again when the configuration, a font it names or the
#   program changes, and not otherwise; a changed configuration runs CMake
#   again, which reads the font paths from it again.
# - BMFONT <dir> (relative to ${CMAKE_CURRENT_BINARY_DIR}) also exports the
#   atlas as BMFont files into <dir> with glyphkiln::glyphkiln-inspect and
#   the configuration (--config): the page <image name>.png and one .fnt per
#   set, with the fonts' line metrics and kerning. The export is made again
#   when the atlas, the configuration, a font or the inspector changes.
# - The output paths: the target properties GLYPHKILN_IMAGE (the atlas
#   image) and GLYPHKILN_DESCRIPTOR (the glyph table), and the same in the
#   caller's variables <name>_IMAGE and <name>_DESCRIPTOR; with BMFONT also
#   GLYPHKILN_BMFONT_DIRECTORY and GLYPHKILN_BMFONT_PAGE, and the variables
#   <name>_BMFONT_DIRECTORY and <name>_BMFONT_PAGE.

include_guard(GLOBAL)
# The functions keep the policies in force where they are defined, whatever
# the calling project asks for.
cmake_policy(PUSH)
cmake_policy(VERSION 3.20)

# The configuration as the program reads it from the output directory:
# `out_text` is `config` with each relative font path made absolute against
# `working_directory`, every other byte and the line numbers kept, and
# `out_fonts` lists the absolute font paths. Lines are read as the program
# reads them: trimmed of blanks, tabs and CR; blank and "//" lines skipped;
# a quoted path runs to the next quote, an unquoted one to the first blank.
# A malformed line is kept as it is, for the program to name. (file(READ)
# drops a CR before a line feed, which the program trims anyway.)
function(_glyphkiln_rebase_config config working_directory out_text out_fonts)
    file(READ "${config}" content)
    set(text "")
    set(fonts "")
    while(NOT content STREQUAL "")
        string(FIND "${content}" "\n" end)
        if(end EQUAL -1)
            set(line "${content}")
            set(content "")
            set(newline "")
        else()
            string(SUBSTRING "${content}" 0 ${end} line)
            math(EXPR rest "${end} + 1")
            string(SUBSTRING "${content}" ${rest} -1 content)
            set(newline "\n")
        endif()
        string(REGEX REPLACE "^[ \t\r]+" "" trimmed "${line}")
        set(font "")
        if(trimmed MATCHES "^//")
        elseif(trimmed MATCHES "^(\"([^\"]*)\")")
            set(font "${CMAKE_MATCH_2}")
            set(quoted ON)
        elseif(trimmed MATCHES "^(([^ \"\t\r][^ ]*)) ")
            set(font "${CMAKE_MATCH_2}")
            set(quoted OFF)
        endif()
        if(NOT font STREQUAL "" AND NOT IS_ABSOLUTE "${font}")
            # The path as written, quotes included, is replaced; the rest stays.
            string(LENGTH "${CMAKE_MATCH_1}" path_length)
            string(SUBSTRING "${trimmed}" ${path_length} -1 after_path)
            # Joined, not normalised: ".." then passes through the same folders
            # as when the program resolves it.
            set(font "${working_directory}/${font}")
            # Unquoted, the path ends at the blank that starts `after_path`;
            # quoted, the program skips the one character after the closing quote.
            if(quoted OR font MATCHES " ")
                if(font MATCHES "\"")
                    message(FATAL_ERROR "glyphkiln_add_atlas: the font path ${font} can not be written "
                        "in a configuration: it needs quotes and holds one")
                endif()
                set(line "\"${font}\"${after_path}")
            else()
                set(line "${font}${after_path}")
            endif()
        endif()
        if(NOT font STREQUAL "")
            list(APPEND fonts "${font}")
        endif()
        string(APPEND text "${line}${newline}")
    endwhile()
    list(REMOVE_DUPLICATES fonts)
    set(${out_text} "${text}" PARENT_SCOPE)
    set(${out_fonts} "${fonts}" PARENT_SCOPE)
endfunction()

function(glyphkiln_add_atlas name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "RAW" "CONFIG;PADDING;OUTPUT_DIRECTORY;WORKING_DIRECTORY;BMFONT" "")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "glyphkiln_add_atlas: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_CONFIG)
        message(FATAL_ERROR "glyphkiln_add_atlas: CONFIG <file> is required")
    endif()
    if(NOT DEFINED arg_PADDING OR arg_PADDING STREQUAL "")
        message(FATAL_ERROR "glyphkiln_add_atlas: PADDING <n> is required")
    endif()
    if(NOT TARGET glyphkiln::program)
        message(FATAL_ERROR "glyphkiln_add_atlas: the program glyphkiln::program is not known here")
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

    # The program writes beside the configuration it reads, named after its
    # path cut before the last dot: it reads a copy in the output directory,
    # from there, by its file name, so that the descriptor names the image
    # just as after a run by hand in the configuration's folder. The copy's
    # relative font paths are made absolute against the working directory;
    # it always has an extension, which the outputs' names lose.
    get_filename_component(config_name "${config}" NAME)
    if(NOT config_name MATCHES "\\.")
        string(APPEND config_name ".txt")
    endif()
    string(FIND "${config_name}" "." dot REVERSE)
    string(SUBSTRING "${config_name}" 0 ${dot} stem)
    set(base "${output_directory}/${stem}")
    _glyphkiln_rebase_config("${config}" "${working_directory}" text fonts)
    # The copy is rewritten only when its content changes, so that running
    # CMake again makes no atlas again; a change of the configuration runs
    # CMake again, which reads it again.
    set(staged "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/glyphkiln_atlas_${name}.txt")
    file(WRITE "${staged}" "${text}")
    configure_file("${staged}" "${output_directory}/${config_name}" COPYONLY)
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
    # In glyphkiln's own build the name is an alias, which DEPENDS does not take.
    get_target_property(program glyphkiln::program ALIASED_TARGET)
    if(NOT program)
        set(program glyphkiln::program)
    endif()

    add_custom_command(
        OUTPUT "${image}" "${descriptor}"
        COMMAND ${program} "${config_name}" "${arg_PADDING}" ${mode}
        WORKING_DIRECTORY "${output_directory}"
        DEPENDS "${output_directory}/${config_name}" ${fonts} ${program}
        COMMENT "Making the glyph atlas ${name}"
        VERBATIM)
    set(outputs "${image}" "${descriptor}")
    if(arg_BMFONT)
        if(NOT TARGET glyphkiln::glyphkiln-inspect)
            message(FATAL_ERROR "glyphkiln_add_atlas: BMFONT needs the inspector glyphkiln::glyphkiln-inspect, "
                "which is not known here")
        endif()
        get_filename_component(bmfont_directory "${arg_BMFONT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
        get_target_property(inspector glyphkiln::glyphkiln-inspect ALIASED_TARGET)
        if(NOT inspector)
            set(inspector glyphkiln::glyphkiln-inspect)
        endif()
        # The page is named after the image; the .fnt files after the sets,
        # which only the fonts tell, so a stamp stands for them.
        get_filename_component(image_stem "${image}" NAME_WE)
        set(bmfont_page "${bmfont_directory}/${image_stem}.png")
        set(bmfont_stamp "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/glyphkiln_atlas_${name}.bmfont")
        # The inspector reads the same configuration copy as the program,
        # from the same folder, so that the fonts and set order are the same.
        add_custom_command(
            OUTPUT "${bmfont_page}" "${bmfont_stamp}"
            COMMAND ${inspector} "${descriptor}" --config "${config_name}" --bmfont "${bmfont_directory}"
            COMMAND ${CMAKE_COMMAND} -E touch "${bmfont_stamp}"
            WORKING_DIRECTORY "${output_directory}"
            DEPENDS "${image}" "${descriptor}" "${output_directory}/${config_name}" ${fonts} ${inspector}
            COMMENT "Exporting the glyph atlas ${name} as BMFont"
            VERBATIM)
        list(APPEND outputs "${bmfont_page}" "${bmfont_stamp}")
    endif()
    add_custom_target(${name} ALL DEPENDS ${outputs})
    set_target_properties(${name} PROPERTIES
        GLYPHKILN_IMAGE "${image}"
        GLYPHKILN_DESCRIPTOR "${descriptor}")
    set(${name}_IMAGE "${image}" PARENT_SCOPE)
    set(${name}_DESCRIPTOR "${descriptor}" PARENT_SCOPE)
    if(arg_BMFONT)
        set_target_properties(${name} PROPERTIES
            GLYPHKILN_BMFONT_DIRECTORY "${bmfont_directory}"
            GLYPHKILN_BMFONT_PAGE "${bmfont_page}")
        set(${name}_BMFONT_DIRECTORY "${bmfont_directory}" PARENT_SCOPE)
        set(${name}_BMFONT_PAGE "${bmfont_page}" PARENT_SCOPE)
    endif()
endfunction()

cmake_policy(POP)
