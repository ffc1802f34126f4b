# Run after each link of a test program (cmake -P): lists its test cases,
# each with the source file that defines it, into OUT, which CTest reads
# (cmake/TavrixTestList.cmake). EXE, OUT, WORKING_DIR, BUILD_DIR are given.
set(json ${OUT}.json)
file(REMOVE ${json})
execute_process(
  COMMAND ${EXE} --gtest_list_tests --gtest_output=json:${json}
  WORKING_DIRECTORY ${WORKING_DIR}
  TIMEOUT 60
  OUTPUT_VARIABLE output ERROR_VARIABLE output
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${json})
  file(REMOVE ${OUT})
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${result}):\n${output}")
endif()
file(READ ${json} text)
string(JSON suites LENGTH "${text}" testsuites)
set(script "")
if(suites GREATER 0)
  math(EXPR last_suite "${suites} - 1")
  foreach(s RANGE ${last_suite})
    string(JSON suite GET "${text}" testsuites ${s} name)
    string(JSON cases LENGTH "${text}" testsuites ${s} testsuite)
    if(cases EQUAL 0)
      continue()
    endif()
    math(EXPR last_case "${cases} - 1")
    foreach(c RANGE ${last_case})
      string(JSON case GET "${text}" testsuites ${s} testsuite ${c} name)
      string(JSON file GET "${text}" testsuites ${s} testsuite ${c} file)
      string(JSON value ERROR_VARIABLE no_value GET "${text}" testsuites ${s} testsuite ${c} value_param)
      string(JSON type ERROR_VARIABLE no_type GET "${text}" testsuites ${s} testsuite ${c} type_param)
      # CTest's name of the case as gtest_discover_tests gives it: a value
      # parameter in place of its index, a type parameter after the name.
      set(pretty_suite "${suite}")
      set(pretty_case "${case}")
      if(NOT no_value AND case MATCHES "/[0-9]+$")
        string(REGEX REPLACE "/[0-9]+$" "" pretty_case "${case}")
        set(pretty_case "${pretty_case}/${value}")
      endif()
      if(NOT no_type)
        string(REGEX REPLACE "/.*" "" pretty_suite "${suite}")
        set(pretty_case "${pretty_case}<${type}>")
      endif()
      string(REGEX REPLACE "^DISABLED_" "" pretty_suite "${pretty_suite}")
      string(REGEX REPLACE "^DISABLED_" "" pretty_case "${pretty_case}")
      get_filename_component(file "${file}" ABSOLUTE BASE_DIR ${BUILD_DIR})
      set(disabled 0)
      if(suite MATCHES "^DISABLED_" OR case MATCHES "^DISABLED_")
        set(disabled 1)
      endif()
      string(APPEND script
        "tavrix_case([==[${pretty_suite}.${pretty_case}]==] [==[${suite}.${case}]==] [==[${file}]==] ${disabled})\n")
    endforeach()
  endforeach()
endif()
file(WRITE ${OUT} "${script}")
