# Installs the build into a scratch prefix, then configures and builds a
# separate project that finds it with find_package(glyphkiln): it reads an
# atlas that the installed glyphkiln wrote, and makes the same atlas with
# the installed library, which must write the same bytes.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_steps.cmake)
set(prefix ${WORK_DIR}/prefix)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(f bin/glyphkiln bin/glyphkiln-inspect include/glyphkiln/atlas_reader.hpp include/glyphkiln/text_layout.hpp
          include/glyphkiln/glyphkiln.hpp lib/libglyphkiln.a lib/cmake/glyphkiln/glyphkilnConfig.cmake
          lib/cmake/glyphkiln/FindHarfBuzz.cmake)
    if(NOT EXISTS ${prefix}/${f})
        message(FATAL_ERROR "the install is missing ${f}")
    endif()
endforeach()

run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)

file(WRITE ${WORK_DIR}/kiln.txt "${FIXTURES}/kiln12.bdf 12 Ail\n/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 16\n")
run(${prefix}/bin/glyphkiln ${WORK_DIR}/kiln.txt 1)
run(${WORK_DIR}/build/consumer ${WORK_DIR}/kiln.ovx)
if(NOT last_output MATCHES "^[0-9]+x[0-9]+\n.* A 6x9\n.* Ail [0-9]+x[0-9]+\n")
    message(FATAL_ERROR "unexpected consumer output:\n${last_output}")
endif()
message(STATUS "consumer read the atlas:\n${last_output}")

# The library writes the program's files under the same base name (which
# the descriptor holds), in both formats.
foreach(mode container raw)
    if(mode STREQUAL raw)
        set(files kilnAtlas.raw kilnAscii.txt)
        set(raw raw)
        run(${prefix}/bin/glyphkiln ${WORK_DIR}/kiln.txt 1 raw)
    else()
        set(files kilnAtlas.ovx kiln.ovx)
        set(raw "")
    endif()
    foreach(f ${files})
        file(RENAME ${WORK_DIR}/${f} ${WORK_DIR}/program-${f})
    endforeach()
    run(${WORK_DIR}/build/maker ${WORK_DIR}/kiln.txt 1 ${WORK_DIR}/kiln ${raw})
    message(STATUS "the library made the atlas (${mode}): ${last_output}")
    foreach(f ${files})
        run(${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${f} ${WORK_DIR}/program-${f})
    endforeach()
endforeach()
