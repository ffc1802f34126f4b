# Read by CTest for each test program (TEST_INCLUDE_FILES, cmake/Tavrix.cmake):
# every test case of the program becomes a CTest test, run alone in a process
# of its own, with the settings (environment, labels, timeout, unprivileged
# run) of the tavrix_add_test call whose source defines it.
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
  include("${cases_file}")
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
  add_test("${name}" ${${m}_emulator} "${exe}" "--gtest_filter=${filter}" --gtest_also_run_disabled_tests)
  set_tests_properties("${name}" PROPERTIES
    WORKING_DIRECTORY "${working_dir}"
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
    ENVIRONMENT "${${m}_env}"
    TIMEOUT ${${m}_timeout})
  if(NOT "${${m}_labels}" STREQUAL "")
    set_tests_properties("${name}" PROPERTIES LABELS "${${m}_labels}")
  endif()
  if(${disabled})
    set_tests_properties("${name}" PROPERTIES DISABLED TRUE)
  endif()
endfunction()
