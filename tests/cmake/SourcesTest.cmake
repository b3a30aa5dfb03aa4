# The case selection of a test executable (--sources=, --unclaimed=; tests/support/test_main.cpp):
# a test runs its own sources' cases only, a source without cases fails, and the
# executable's check fails on a case it is not given the source of.
#   cmake -DQN_TEST_EXECUTABLE=<test_nogui> -P SourcesTest.cmake

set(failures 0)

# qn_case(<name> <expected exit code> <expected output regex> <arguments...>)
function(qn_case name code expected)
  execute_process(COMMAND ${QN_TEST_EXECUTABLE} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT status EQUAL code OR NOT out MATCHES "${expected}")
    message("FAILED ${name}: exit ${status} (expected ${code})\n${out}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

# The cases of CallWork only, none of the source's neighbours.
qn_case(one-source 0 "^CallWork\\.\n(  [A-Za-z]+\n)+$" --sources=core/CallWorkTest.cpp --gtest_list_tests)
qn_case(no-cases 1 "FAILED: no case is defined in core/CallWorkTest.h" --sources=core/CallWorkTest.h)
qn_case(no-sources 1 "FAILED: no case is defined in \n" --sources=)
qn_case(unclaimed 1 "FAILED: no test names the source of [A-Za-z]+\\.[A-Za-z]+ \\(/" --unclaimed=core/CallWorkTest.cpp)
qn_case(with-a-filter 2 "give one" --sources=core/CallWorkTest.cpp --gtest_filter=CallWork.*)

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
