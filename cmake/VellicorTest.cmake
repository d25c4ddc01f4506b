# vellicor_add_test(NAME SOURCES...): one GoogleTest binary, its cases
# registered with CTest one by one.
function(vellicor_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main vellicor_flags)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120)
endfunction()

# vellicor_module(NAME DEPENDS targets... [TEST_DEPENDS targets...]): the
# library vellicor_NAME from every .cpp of the calling directory and of its
# subdirectories (but those with a CMakeLists.txt of their own, which are
# modules themselves), less main.cpp and the tests, and one test binary
# NAME_test from every *_test.cpp there, linked to the library (and to what
# only the tests need). A directory without sources gives a header-only
# library.
function(vellicor_module name)
  cmake_parse_arguments(PARSE_ARGV 1 module "" "" "DEPENDS;TEST_DEPENDS")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE nested RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(module_file ${nested})
    get_filename_component(module_dir ${module_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${module_dir}/")
  endforeach()
  set(tests ${sources})
  list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  if(sources)
    add_library(vellicor_${name} ${sources})
    target_include_directories(vellicor_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vellicor_${name} PUBLIC ${module_DEPENDS} vellicor_flags)
  else()  # header-only
    add_library(vellicor_${name} INTERFACE)
    target_include_directories(vellicor_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vellicor_${name} INTERFACE ${module_DEPENDS})
  endif()
  if(tests)
    vellicor_add_test(${name}_test ${tests})
    target_link_libraries(${name}_test PRIVATE vellicor_${name} ${module_TEST_DEPENDS})
  endif()
endfunction()
