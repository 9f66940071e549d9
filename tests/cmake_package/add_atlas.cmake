# Installs the build into a scratch prefix and builds a project that makes
# atlases with glyphkiln_add_atlas(), naming its fonts by relative paths.
# Checks that the atlases land in the build tree only, that a build with
# nothing changed runs nothing, and that touching a font or changing a
# configuration (even to name a new font) makes exactly the atlases using
# it again; and that the BMFont export made with the configuration follows
# the atlas, its fonts and the inspector.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_steps.cmake)
set(prefix ${WORK_DIR}/prefix)
set(src ${WORK_DIR}/src)
set(bin ${WORK_DIR}/build)
set(atlases ui debug_text)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

file(COPY ${CONSUMER_SOURCE}/CMakeLists.txt DESTINATION ${src})
file(COPY ${KILN_FONT} DESTINATION ${src}/atlases/fonts)
file(COPY ${EMBER_FONT} DESTINATION "${src}/atlases/more fonts")
# Relative to the configuration's folder, the default working directory.
file(WRITE ${src}/atlases/ui.txt "// interface text\r\nfonts/kiln12.bdf 12 Ail\r\n")
# Relative to the source root, the working directory the project sets.
file(WRITE ${src}/configs/debug.cfg "\t atlases/fonts/kiln12.bdf 12 AB \n")

file(GLOB_RECURSE source_files RELATIVE ${src} ${src}/*)

# Builds the consumer and checks which atlases were made: `expected` lists
# them, `exported` the atlases exported as BMFont; each of the others must
# not have run.
function(build_expecting expected exported)
    run(${CMAKE_COMMAND} --build ${bin})
    foreach(atlas ${atlases})
        foreach(step "Making the glyph atlas ${atlas}|expected" "Exporting the glyph atlas ${atlas} as BMFont|exported")
            string(REPLACE "|" ";" step "${step}")
            list(GET step 0 comment)
            list(GET step 1 list_name)
            string(FIND "${last_output}" "${comment}" at)
            if(atlas IN_LIST ${list_name} AND at EQUAL -1)
                message(FATAL_ERROR "not done again: ${comment}\n${last_output}")
            elseif(NOT atlas IN_LIST ${list_name} AND NOT at EQUAL -1)
                message(FATAL_ERROR "done again: ${comment}\n${last_output}")
            endif()
        endforeach()
    endforeach()
    if(expected STREQUAL "" AND exported STREQUAL "" AND GENERATOR STREQUAL "Ninja" AND NOT last_output MATCHES "no work to do")
        message(FATAL_ERROR "a build with nothing changed did work:\n${last_output}")
    endif()
    set(last_output "${last_output}" PARENT_SCOPE)
endfunction()

# The glyph table as JSON, read by the installed inspector, which also
# checks the pair of files.
function(inspect descriptor out_var)
    run(${prefix}/bin/glyphkiln-inspect ${descriptor} --json)
    set(${out_var} "${last_output}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} -S ${src} -B ${bin} -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix})
build_expecting("ui;debug_text" "ui")

# The paths the function gave, and the files there.
include(${bin}/atlas_paths.cmake)
set(expected_paths
    "${bin}/ui/uiAtlas.ovx" "${bin}/ui/ui.ovx"
    "${bin}/generated/debug/debugAtlas.raw" "${bin}/generated/debug/debugAscii.txt")
set(paths ${ui_image} ${ui_descriptor} ${debug_text_image} ${debug_text_descriptor})
if(NOT paths STREQUAL expected_paths)
    message(FATAL_ERROR "output paths:\n  ${paths}\nexpected:\n  ${expected_paths}")
endif()
foreach(path ${paths})
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "missing after the build: ${path}")
    endif()
endforeach()
inspect(${ui_descriptor} ui_json)
# The BMFont export, with the font's metrics and the kerning section that
# only --config gives.
file(GLOB fnt_files ${bin}/fnt/ui/*.fnt)
if(NOT ui_bmfont_page STREQUAL "${bin}/fnt/ui/uiAtlas.png" OR NOT EXISTS ${ui_bmfont_page} OR NOT fnt_files)
    message(FATAL_ERROR "no BMFont export in ${bin}/fnt/ui: ${ui_bmfont_page} ${fnt_files}")
endif()
file(READ ${bin}/fnt/ui/Kiln_TestRegular12.fnt fnt)
if(NOT fnt MATCHES "\nkernings count=[0-9]+\n")
    message(FATAL_ERROR "the export was not made with the configuration:\n${fnt}")
endif()
inspect(${debug_text_descriptor} debug_json)
# The same bytes as runs by hand where the fonts' relative paths start.
file(COPY ${src}/ DESTINATION ${WORK_DIR}/by-hand)
execute_process(COMMAND ${prefix}/bin/glyphkiln ui.txt 1
    WORKING_DIRECTORY ${WORK_DIR}/by-hand/atlases RESULT_VARIABLE ui_result OUTPUT_QUIET)
execute_process(COMMAND ${prefix}/bin/glyphkiln configs/debug.cfg 0 raw
    WORKING_DIRECTORY ${WORK_DIR}/by-hand RESULT_VARIABLE debug_result OUTPUT_QUIET)
if(NOT ui_result EQUAL 0 OR NOT debug_result EQUAL 0)
    message(FATAL_ERROR "the runs by hand failed: ${ui_result}, ${debug_result}")
endif()
foreach(pair "${ui_image}|atlases/uiAtlas.ovx" "${ui_descriptor}|atlases/ui.ovx"
             "${debug_text_image}|configs/debugAtlas.raw" "${debug_text_descriptor}|configs/debugAscii.txt")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 built)
    list(GET pair 1 by_hand)
    file(SHA256 ${built} built_hash)
    file(SHA256 ${WORK_DIR}/by-hand/${by_hand} by_hand_hash)
    if(NOT built_hash STREQUAL by_hand_hash)
        message(FATAL_ERROR "${built} differs from the same run by hand, ${by_hand}")
    endif()
endforeach()
file(GLOB_RECURSE source_files_now RELATIVE ${src} ${src}/*)
if(NOT source_files_now STREQUAL source_files)
    message(FATAL_ERROR "the build wrote into the source tree:\n  ${source_files_now}")
endif()

build_expecting("" "")

file(TOUCH ${src}/atlases/fonts/kiln12.bdf)
build_expecting("ui;debug_text" "ui")
build_expecting("" "")
# A newer inspector exports again, from the same atlas.
file(TOUCH ${prefix}/bin/glyphkiln-inspect)
build_expecting("" "ui")

# A second font, quoted because its folder's name holds a blank.
file(APPEND ${src}/atlases/ui.txt "\"more fonts/ember.bdf\" 6 Abg\r\n")
build_expecting("ui" "ui")
inspect(${ui_descriptor} ui_json_now)
if(ui_json_now STREQUAL ui_json OR NOT ui_json_now MATCHES "Ember")
    message(FATAL_ERROR "the changed configuration did not reach the atlas:\n${ui_json_now}")
endif()
file(GLOB fnt_files_now ${bin}/fnt/ui/*.fnt)
list(LENGTH fnt_files_now fnt_count)
if(NOT fnt_count EQUAL 2)
    message(FATAL_ERROR "the new font's set was not exported: ${fnt_files_now}")
endif()
file(TOUCH "${src}/atlases/more fonts/ember.bdf")
build_expecting("ui" "ui")
build_expecting("" "")
message(STATUS "glyphkiln_add_atlas made, skipped and remade the atlases as expected")
