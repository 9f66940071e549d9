# Draws a line of italic text with glyphkiln-inspect's BMFont export in
# LÖVE, headless under Xvfb with Mesa's software renderer, and compares
# the frame with glyphkiln-inspect --render composed the same way
# (engine_frame.cpp says how); then a kerned line, exported and rendered
# with the configuration (--config), whose width in the engine must be
# the advances plus the kerning.
include(${CMAKE_CURRENT_LIST_DIR}/../../support/run_steps.cmake)

# Italic: f, j and y reach over and under their neighbours, so glyph
# rectangles overlap ink and, in a few pixels, ink overlaps ink.
set(font /usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf)
set(set_name "Liberation SerifItalic40")
set(fnt_name "Liberation_SerifItalic40.fnt")
set(text "Tofu fjord, jiffy")
set(grey 96)

if(NOT EXISTS ${font})
    message(FATAL_ERROR "${font} is missing: scripts/install-deps installs fonts-liberation")
endif()
# Another set in the same atlas, so that the glyphs lie among others.
set(kerned "AVATAR To Wa")
file(WRITE ${WORK_DIR}/atlas.txt "${font} 40 ${text}${kerned}\n${font} 15\n")
file(MAKE_DIRECTORY ${WORK_DIR}/cache ${WORK_DIR}/tmp)
run(${GLYPHKILN} ${WORK_DIR}/atlas.txt 2)

# Draws `line` with the export in `bmfont` and compares the frame with the
# render; the configuration as the last argument, when given, goes to the
# inspector and engine_frame as --config.
function(draw_and_compare line bmfont render)
    set(config_option "")
    if(ARGC GREATER 3)
        set(config_option --config ${ARGV3})
    endif()
    run(${INSPECT} ${WORK_DIR}/atlas.ovx ${config_option} --bmfont ${WORK_DIR}/${bmfont})
    run(${INSPECT} ${WORK_DIR}/atlas.ovx ${config_option} --render ${line} --set ${set_name}
        --png ${WORK_DIR}/${render})
    run(${FRAME} place ${WORK_DIR}/atlas.ovx ${set_name} ${line} ${ARGV3})
    separate_arguments(frame UNIX_COMMAND "${last_output}")
    list(GET frame 4 advance)
    list(REMOVE_AT frame 4)
    # xvfb-run -a takes a free display number; the software renderer is the
    # only one an X server without a GPU offers. Mesa's shader cache, and
    # xvfb-run's authority file, go to the test's folder, not the home
    # folder and /tmp.
    run(${CMAKE_COMMAND} -E env LIBGL_ALWAYS_SOFTWARE=1
        MESA_SHADER_CACHE_DIR=${WORK_DIR}/cache/mesa XDG_CACHE_HOME=${WORK_DIR}/cache TMPDIR=${WORK_DIR}/tmp
        ${XVFB_RUN} -a -s "-screen 0 320x240x24"
        ${LOVE} ${CMAKE_CURRENT_LIST_DIR}/love
        ${WORK_DIR}/${bmfont}/${fnt_name} ${line} ${WORK_DIR}/engine-${render} ${frame} ${grey})
    if(NOT last_output MATCHES "width ([0-9-]+)\n" OR NOT CMAKE_MATCH_1 EQUAL advance)
        message(FATAL_ERROR "the engine measures \"${line}\" as ${CMAKE_MATCH_1} pixels wide, "
            "not the advances plus the kerning, ${advance}:\n${last_output}")
    endif()
    run(${FRAME} compare ${WORK_DIR}/atlas.ovx ${set_name} ${line} ${WORK_DIR}/${render}
        ${WORK_DIR}/engine-${render} ${grey} ${ARGV3})
    message("${line}: engine width ${advance}\n${last_output}")
endfunction()

draw_and_compare("${text}" bmfont render.png)
draw_and_compare("${kerned}" bmfont-kerned kerned.png ${WORK_DIR}/atlas.txt)
# The kerning is there and moves the line: the same text without it is wider.
run(${FRAME} place ${WORK_DIR}/atlas.ovx ${set_name} ${kerned})
separate_arguments(plain UNIX_COMMAND "${last_output}")
list(GET plain 4 plain_advance)
run(${FRAME} place ${WORK_DIR}/atlas.ovx ${set_name} ${kerned} ${WORK_DIR}/atlas.txt)
separate_arguments(kerned_frame UNIX_COMMAND "${last_output}")
list(GET kerned_frame 4 kerned_advance)
if(NOT kerned_advance LESS plain_advance)
    message(FATAL_ERROR "\"${kerned}\" is ${kerned_advance} pixels kerned and ${plain_advance} without")
endif()
