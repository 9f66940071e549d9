# Builds the OpenGL example (examples/opengl_text) as a user does, from the
# installed documentation against the installed package, and runs it
# headless under Xvfb with Mesa's software renderer: it builds its atlas,
# draws the text and writes the frame. Glyphkiln makes the same atlas as
# files, the inspector renders the same text from them with the font's
# metrics and kerning (--render with --config), and opengl_frame compares
# the two pixel for pixel, placement included (opengl_frame.cpp says how).
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_steps.cmake)

set(dejavu /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(italic /usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf)
foreach(font ${dejavu} ${italic})
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "${font} is missing: scripts/install-deps installs it")
    endif()
endforeach()
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${prefix}/share/doc/glyphkiln/examples/opengl_text -B ${WORK_DIR}/example-build
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/example-build)
set(example ${WORK_DIR}/example-build/opengl_text)

file(MAKE_DIRECTORY ${WORK_DIR}/cache ${WORK_DIR}/tmp)
# Mesa's driver keeps blocks to the end of the process and is unloaded
# before LeakSanitizer looks, so they show as leaks from an unknown module:
# under the sanitizers (make test-sanitize) the example's process is not
# checked for leaks. Every other check of theirs stays on.
set(asan_options "$ENV{ASAN_OPTIONS}")
if(asan_options)
    string(APPEND asan_options ":")
endif()
string(APPEND asan_options "detect_leaks=0")

# Draws `text` in `font` at `size` with the example (its default text when
# `text_argument` is empty) in the folder `name`, and compares the frame
# with the render; leaves opengl_frame's report in last_output.
function(draw_and_compare name font size set_name text text_argument)
    set(dir ${WORK_DIR}/${name})
    file(MAKE_DIRECTORY ${dir})
    # The example's atlas as glyphkiln's files: one font, one size, the
    # default characters, the example's padding (2).
    file(WRITE ${dir}/atlas.txt "${font} ${size}\n")
    run(${GLYPHKILN} ${dir}/atlas.txt 2)
    run(${INSPECT} ${dir}/atlas.ovx --config ${dir}/atlas.txt --render ${text} --set ${set_name}
        --png ${dir}/render.png)

    # xvfb-run -a takes a free display number. Mesa's shader cache, and
    # xvfb-run's authority file and error output, go to the test's folder,
    # not the home folder and /tmp.
    run(${CMAKE_COMMAND} -E env LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=${asan_options}
        MESA_SHADER_CACHE_DIR=${WORK_DIR}/cache/mesa XDG_CACHE_HOME=${WORK_DIR}/cache TMPDIR=${WORK_DIR}/tmp
        ${XVFB_RUN} -a -e ${dir}/xvfb.log -f ${WORK_DIR}/tmp/Xauthority -s "-screen 0 640x480x24"
        ${example} ${font} ${size} ${text_argument} --frame ${dir}/frame.pgm)
    message("${name}: ${last_output}")
    if(NOT last_output MATCHES "${set_name}: [0-9]+x[0-9]+ atlas; text [0-9]+x[0-9]+ at ([0-9]+),([0-9]+) of")
        message(FATAL_ERROR "the example did not say where it drew the text:\n${last_output}")
    endif()
    run(${FRAME} ${dir}/frame.pgm ${dir}/render.png ${font} ${size} ${text} ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    message("${last_output}")
    set(last_output "${last_output}" PARENT_SCOPE)
endfunction()

# The example's default text: kerned pairs (AV, To, Wa, LT, Yo) and a
# second line.
draw_and_compare(default ${dejavu} 32 "DejaVu SansBook32" "AVATAR To Wa LT Yo\nWaves of type" "")
# Italic, where f and j reach over their neighbours: the ink of two glyphs
# meets, and OpenGL's blending of one over the other shows there.
draw_and_compare(italic ${italic} 40 "Liberation SerifItalic40" "Tofu fjord, jiffy\nAVATAR To Wa"
    "Tofu fjord, jiffy\nAVATAR To Wa")
if(NOT last_output MATCHES "ink overlapping ink: [1-9]")
    message(FATAL_ERROR "the italic text has no ink overlapping ink, which it is there to show")
endif()
