# cmake -DBUILD_DIR=... -DPREFIX=... -DINPUT=pair.fa -P install_and_plot.cmake
# Installs the build into a fresh PREFIX, runs the installed program once
# with --plot and checks that the picture is a PNG.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}): ${errors}")
endif()
foreach(installed bin/vellicor lib/vellicor/libvellicor-plot.so share/man/man1/vellicor.1)
  if(NOT EXISTS ${PREFIX}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

set(picture ${PREFIX}/pair.png)
execute_process(COMMAND ${PREFIX}/bin/vellicor -t 1 --plot ${picture} ${INPUT}
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed program failed (${status}): ${errors}")
endif()
if(NOT report MATCHES "^#T          vellicor   opt_score\n")
  message(FATAL_ERROR "unexpected report:\n${report}")
endif()
if(NOT EXISTS ${picture})
  message(FATAL_ERROR "no picture written: ${picture}")
endif()
file(READ ${picture} magic LIMIT 8 HEX)
if(NOT magic STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "${picture} does not start with the PNG signature (got ${magic})")
endif()
