# Draws a line of italic text with glyphkiln-inspect's BMFont export in
# LÖVE, headless under Xvfb with Mesa's software renderer, and compares
# the frame with glyphkiln-inspect --render composed the same way
# (engine_frame.cpp says how).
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
file(WRITE ${WORK_DIR}/atlas.txt "${font} 40 ${text}\n${font} 15\n")
run(${GLYPHKILN} ${WORK_DIR}/atlas.txt 2)
run(${INSPECT} ${WORK_DIR}/atlas.ovx --bmfont ${WORK_DIR}/bmfont)
run(${INSPECT} ${WORK_DIR}/atlas.ovx --render ${text} --set ${set_name} --png ${WORK_DIR}/render.png)
run(${FRAME} place ${WORK_DIR}/atlas.ovx ${set_name} ${text})
separate_arguments(frame UNIX_COMMAND "${last_output}")

# xvfb-run -a takes a free display number; the software renderer is the
# only one an X server without a GPU offers.
run(${CMAKE_COMMAND} -E env LIBGL_ALWAYS_SOFTWARE=1
    ${XVFB_RUN} -a -s "-screen 0 320x240x24"
    ${LOVE} ${CMAKE_CURRENT_LIST_DIR}/love
    ${WORK_DIR}/bmfont/${fnt_name} ${text} ${WORK_DIR}/engine.png ${frame} ${grey})
run(${FRAME} compare ${WORK_DIR}/atlas.ovx ${set_name} ${text} ${WORK_DIR}/render.png ${WORK_DIR}/engine.png ${grey})
message("${last_output}")
