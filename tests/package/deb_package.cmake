# Makes the Debian package of the build tree with CPack into a scratch
# folder, unpacks it, runs the packaged glyphkiln on the bundled example and
# the packaged inspector on its atlas, and runs lintian on it.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_steps.cmake)
set(root ${WORK_DIR}/root)

run(${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/out)
file(GLOB debs ${WORK_DIR}/out/glyphkiln_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${WORK_DIR}/out, found: ${debs}")
endif()
run(${DPKG_DEB} --field ${debs} Depends)
if(NOT last_output MATCHES "libfreetype6" OR NOT last_output MATCHES "libpng")
    message(FATAL_ERROR "the dependencies do not name FreeType and libpng: ${last_output}")
endif()

run(${DPKG_DEB} -x ${debs} ${root})
file(GLOB_RECURSE cmake_packages ${root}/usr/lib/*/glyphkilnConfig.cmake)
foreach(f usr/bin/glyphkiln usr/bin/glyphkiln-inspect usr/include/glyphkiln/atlas_reader.hpp
          usr/include/glyphkiln/glyphkiln.hpp
          usr/share/man/man1/glyphkiln.1.gz usr/share/man/man1/glyphkiln-inspect.1.gz
          usr/share/doc/glyphkiln/changelog.Debian.gz)
    if(NOT EXISTS ${root}/${f})
        message(FATAL_ERROR "the package is missing ${f}")
    endif()
endforeach()
if(NOT cmake_packages)
    message(FATAL_ERROR "the package holds no glyphkilnConfig.cmake")
endif()
file(GLOB_RECURSE libraries ${root}/usr/lib/libglyphkiln.a)
if(NOT libraries)
    message(FATAL_ERROR "the package holds no libglyphkiln.a")
endif()
foreach(f glyphkilnAddAtlas.cmake glyphkilnTargets.cmake)
    get_filename_component(dir "${cmake_packages}" DIRECTORY)
    if(NOT EXISTS ${dir}/${f})
        message(FATAL_ERROR "the CMake package is missing ${f}")
    endif()
endforeach()

if(NOT EXISTS ${root}/usr/share/doc/glyphkiln/examples/opengl_text/main.cpp)
    message(FATAL_ERROR "the package is missing the OpenGL example's sources")
endif()

# The example names its fonts by absolute paths, so it runs from anywhere.
file(COPY ${EXAMPLE} DESTINATION ${WORK_DIR}/example)
run(${root}/usr/bin/glyphkiln ${WORK_DIR}/example/fonts.txt 2)
run(${root}/usr/bin/glyphkiln-inspect ${WORK_DIR}/example/fonts.ovx)
if(NOT last_output MATCHES "DejaVu SerifBook32")
    message(FATAL_ERROR "the inspector's summary lacks a set of the example:\n${last_output}")
endif()

# lintian's findings that this package keeps, each for a reason:
# - initial-upload-closes-no-bugs (a warning): a first Debian upload closes
#   the bug asking for the package; this one is built for direct
#   installation, not uploaded, so there is no such bug.
# Any other warning or error fails the test.
set(accepted initial-upload-closes-no-bugs)
# lintian leaves a file of its own in TMPDIR: the test's folder takes it.
file(REMOVE_RECURSE ${WORK_DIR}/tmp)
file(MAKE_DIRECTORY ${WORK_DIR}/tmp)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${WORK_DIR}/tmp ${LINTIAN} --tag-display-limit 0 ${debs}
    RESULT_VARIABLE result OUTPUT_VARIABLE findings ERROR_VARIABLE errors)
message(STATUS "lintian (${result}):\n${findings}${errors}")
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" lines "${findings}")
foreach(line ${lines})
    string(REGEX MATCH "^\n?[EW]: glyphkiln[^:]*: ([^ \n]+)" _ "${line}")
    if(NOT CMAKE_MATCH_1 IN_LIST accepted)
        message(FATAL_ERROR "lintian:${line}")
    endif()
endforeach()
