# Writes an atlas with the built glyphkiln, exports it with
# glyphkiln-inspect --json and --bmfont, and has the npm BMFont parser
# read every .fnt file back (check_bmfont.js); then the same with the
# configuration (--config), which adds the fonts' metrics and kerning.
include(${CMAKE_CURRENT_LIST_DIR}/../../support/run_steps.cmake)

if(NOT EXISTS ${NODE_MODULES}/parse-bmfont-ascii)
    message(FATAL_ERROR "The npm BMFont parser is not installed in ${NODE_MODULES}: "
        "run scripts/install-deps (or make deps), which installs it with npm ci.")
endif()

file(WRITE ${WORK_DIR}/atlas.txt
    "${FIXTURES}/kiln12.bdf 12\n"
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 16\n"
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf 32 Glyphkiln atlas\n")
run(${GLYPHKILN} ${WORK_DIR}/atlas.txt 2)
run(${INSPECT} ${WORK_DIR}/atlas.ovx --json)
file(WRITE ${WORK_DIR}/table.json "${last_output}")
run(${INSPECT} ${WORK_DIR}/atlas.ovx --bmfont ${WORK_DIR}/bmfont)
run(${NODE} ${CMAKE_CURRENT_LIST_DIR}/check_bmfont.js ${WORK_DIR}/bmfont ${WORK_DIR}/table.json ${NODE_MODULES} 2)
message("${last_output}")
run(${INSPECT} ${WORK_DIR}/atlas.ovx --config ${WORK_DIR}/atlas.txt --json)
file(WRITE ${WORK_DIR}/facts.json "${last_output}")
run(${INSPECT} ${WORK_DIR}/atlas.ovx --config ${WORK_DIR}/atlas.txt --bmfont ${WORK_DIR}/bmfont-config)
run(${NODE} ${CMAKE_CURRENT_LIST_DIR}/check_bmfont.js ${WORK_DIR}/bmfont-config ${WORK_DIR}/facts.json ${NODE_MODULES} 2)
message("${last_output}")
