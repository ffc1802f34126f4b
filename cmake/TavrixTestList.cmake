# Read by CTest for each test program (TEST_INCLUDE_FILES, cmake/Tavrix.cmake):
# every test case of the program becomes a CTest test, run alone in a process
# of its own, with the settings (environment, labels, timeout, unprivileged
# run) of the tavrix_add_test call whose source defines it.
#
# With TAVRIX_CTEST_BATCH=N (N > 1) in CTest's environment (scripts/test sets
# it), up to N short cases of one call run together in one process, as one
# CTest test named after its first case ("Suite.Case+3" for it and three
# more): a test process's start (loading the program and its libraries, the
# sanitizers' start and leak check) costs more than most cases, and every
# test program passes run whole. The cases named in cmake/test_costs.txt (the
# long ones) and disabled cases still run alone, under their own names.
set(tavrix_test_costs_file "${CMAKE_CURRENT_LIST_DIR}/test_costs.txt")

function(tavrix_test_list program exe cases_file members_file working_dir)
  if(NOT EXISTS "${cases_file}")
    add_test("${program}_NOT_BUILT" "${program}_NOT_BUILT")
    return()
  endif()
  set(tavrix_members "")
  include("${members_file}")
  foreach(m ${tavrix_members})
    foreach(src ${${m}_sources})
      string(MD5 key "${src}")
      set(tavrix_member_${key} ${m})
    endforeach()
  endforeach()
  list(GET tavrix_members 0 first_member)
  set(batch_size 1)
  if("$ENV{TAVRIX_CTEST_BATCH}" MATCHES "^[1-9][0-9]*$")
    set(batch_size $ENV{TAVRIX_CTEST_BATCH})
  endif()
  if(batch_size GREATER 1 AND EXISTS "${tavrix_test_costs_file}")
    file(STRINGS "${tavrix_test_costs_file}" cost_lines REGEX "^[^# ]")
    foreach(line ${cost_lines})
      string(REGEX REPLACE " .*" "" name "${line}")
      string(MD5 key "${name}")
      set(tavrix_long_${key} 1)
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY TAVRIX_BATCH_MEMBER "")
  set_property(GLOBAL PROPERTY TAVRIX_BATCH_COUNT 0)
  include("${cases_file}")
  tavrix_flush_batch()
endfunction()

# One test case: CTest name, GoogleTest filter, defining source, disabled or
# not; the program's variables come from tavrix_test_list's scope.
function(tavrix_case name filter file disabled)
  string(MD5 key "${file}")
  set(m "${tavrix_member_${key}}")
  if(m STREQUAL "")
    message(WARNING "${program}: ${name} comes from ${file}, which no tavrix_add_test call names; it gets the settings of ${first_member}")
    set(m ${first_member})
  endif()
  # Cases of the call that run on optimised code only (OPTIMISED_CASES).
  if(NOT "${${m}_only}" STREQUAL "" AND NOT name MATCHES "${${m}_only}")
    return()
  endif()
  if(NOT "${${m}_skipped}" STREQUAL "" AND name MATCHES "${${m}_skipped}")
    return()
  endif()
  string(MD5 key "${name}")
  if(batch_size LESS 2 OR disabled OR tavrix_long_${key})
    tavrix_add_case("${name}" "${filter}" ${m} ${disabled} 1)
    return()
  endif()
  get_property(batch_member GLOBAL PROPERTY TAVRIX_BATCH_MEMBER)
  if(NOT batch_member STREQUAL m)
    tavrix_flush_batch()
    set_property(GLOBAL PROPERTY TAVRIX_BATCH_MEMBER ${m})
  endif()
  get_property(count GLOBAL PROPERTY TAVRIX_BATCH_COUNT)
  if(count EQUAL 0)
    set_property(GLOBAL PROPERTY TAVRIX_BATCH_NAME "${name}")
    set_property(GLOBAL PROPERTY TAVRIX_BATCH_FILTER "${filter}")
  else()
    get_property(joined GLOBAL PROPERTY TAVRIX_BATCH_FILTER)
    set_property(GLOBAL PROPERTY TAVRIX_BATCH_FILTER "${joined}:${filter}")
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY TAVRIX_BATCH_COUNT ${count})
  if(count EQUAL batch_size)
    tavrix_flush_batch()
  endif()
endfunction()

# The cases gathered so far (all of one call) as one CTest test.
function(tavrix_flush_batch)
  get_property(count GLOBAL PROPERTY TAVRIX_BATCH_COUNT)
  if(count EQUAL 0)
    return()
  endif()
  get_property(m GLOBAL PROPERTY TAVRIX_BATCH_MEMBER)
  get_property(name GLOBAL PROPERTY TAVRIX_BATCH_NAME)
  get_property(filter GLOBAL PROPERTY TAVRIX_BATCH_FILTER)
  if(count GREATER 1)
    math(EXPR more "${count} - 1")
    set(name "${name}+${more}")
  endif()
  tavrix_add_case("${name}" "${filter}" ${m} 0 ${count})
  set_property(GLOBAL PROPERTY TAVRIX_BATCH_COUNT 0)
endfunction()

# add_test for one case or a batch of COUNT cases of the call M.
function(tavrix_add_case name filter m disabled count)
  add_test("${name}" ${${m}_emulator} "${exe}" "--gtest_filter=${filter}" --gtest_also_run_disabled_tests)
  set(timeout ${${m}_timeout})
  if(count GREATER 1)
    # Short cases each; the call's timeout for every four of them (twice
    # at the least) leaves room for a loaded machine, where a batch of
    # sixteen takes ten times as long as alone. A batch holding a skipped
    # case counts as run: the other cases in it ran and passed or failed.
    math(EXPR factor "(${count} + 3) / 4")
    if(factor LESS 2)
      set(factor 2)
    endif()
    math(EXPR timeout "${timeout} * ${factor}")
  else()
    set_tests_properties("${name}" PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
  set_tests_properties("${name}" PROPERTIES
    WORKING_DIRECTORY "${working_dir}"
    ENVIRONMENT "${${m}_env}"
    TIMEOUT ${timeout})
  if(NOT "${${m}_labels}" STREQUAL "")
    set_tests_properties("${name}" PROPERTIES LABELS "${${m}_labels}")
  endif()
  if(disabled)
    set_tests_properties("${name}" PROPERTIES DISABLED TRUE)
  endif()
endfunction()
