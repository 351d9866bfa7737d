# Configures the project as on a machine without GoogleTest: the engine's
# configure goes on with a one-line hint, one that must build the tests stops
# with the same hint.
#   cmake -DSOURCE=DIR -DWORK=DIR -DCXX=COMPILER -P configure_without_gtest.cmake
set(hint "GoogleTest not found: the tests are not built (Debian's libgtest-dev gives them)")
file(REMOVE_RECURSE "${WORK}")

function(configure name)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}/${name}" -DCMAKE_CXX_COMPILER=${CXX}
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # Error messages come wrapped over several lines.
  string(REGEX REPLACE "[ \n]+" " " text "${out} ${err}")
  string(FIND "${text}" "${hint}" at)
  set(status ${status} PARENT_SCOPE)
  set(found ${at} PARENT_SCOPE)
  set(text "${out}${err}" PARENT_SCOPE)
endfunction()

configure(plain)
if(NOT status EQUAL 0 OR found LESS 0 OR NOT EXISTS "${WORK}/plain/CMakeCache.txt")
  message(FATAL_ERROR "the engine does not configure without GoogleTest, or gives no hint:\n${text}")
endif()

configure(required -DTARVOK_REQUIRE_TESTS=ON)
if(status EQUAL 0 OR found LESS 0)
  message(FATAL_ERROR "a configure for the tests goes on without GoogleTest, or gives no hint:\n${text}")
endif()

file(REMOVE_RECURSE "${WORK}")
