# vellicor_add_test(NAME SOURCES...): one GoogleTest binary, its cases
# registered with CTest one by one.
function(vellicor_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main vellicor_flags)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120)
endfunction()
