# tavrix_rpath_to_program_folder(target folder)
# The run path of a target built into `folder`: the program folder, as a
# path relative to the target's own.
function(tavrix_rpath_to_program_folder target folder)
  file(RELATIVE_PATH rel ${folder} ${TAVRIX_PROGRAM_DIR})
  if(rel STREQUAL "")
    set(rel ".")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${rel}")
endfunction()


# Every translation unit parses much of the standard library, and every test
# GoogleTest besides. With clang (every configuration of scripts/build)
# both are compiled once, into two precompiled headers: the standard
# library's, shared by the program's own libraries, programs and plug-ins,
# and the tests' (GoogleTest and the same standard headers), shared by every
# test. Together they take about a quarter off those builds. Outside CI the
# release build goes without (TAVRIX_TEST_PCH=OFF, which scripts/build sets
# there), so a missing standard include still fails there; GCC goes without
# unless TAVRIX_GCC_PCH is set.
option(TAVRIX_TEST_PCH "Share precompiled standard and GoogleTest headers (clang)" ON)
set(TAVRIX_PCH_STD_HEADERS
  <algorithm> <array> <atomic> <bit> <cctype> <cerrno> <cfloat> <charconv> <chrono> <climits> <cmath>
  <condition_variable> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <deque> <filesystem> <fstream>
  <functional> <iomanip> <iterator> <limits> <map> <memory> <mutex> <numeric> <optional> <set> <span>
  <sstream> <string> <string_view> <system_error> <thread> <tuple> <unordered_map> <unordered_set>
  <utility> <variant> <vector>)
option(TAVRIX_GCC_PCH "Share the precompiled headers with GCC too" OFF)
function(tavrix_pch_wanted out)
  if(TAVRIX_TEST_PCH AND (CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR TAVRIX_GCC_PCH))
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# tavrix_sanitize_test_code(target): the tests' own code leaves out UBSan's
# checks (AddressSanitizer stays), about a sixth of the sanitizer build's
# compile time for the tests. The program's code keeps every check, and the
# program's code is what the tests drive; in the tests a null pointer still
# stops at its first use, and a bad access at once (AddressSanitizer).
function(tavrix_sanitize_test_code target)
  if(TAVRIX_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

function(tavrix_use_test_pch target)
  tavrix_pch_wanted(wanted)
  if(NOT wanted)
    return()
  endif()
  if(NOT TARGET tavrix_test_pch)
    add_executable(tavrix_test_pch ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
    target_link_libraries(tavrix_test_pch PRIVATE GTest::gtest GTest::gtest_main)
    target_precompile_headers(tavrix_test_pch PRIVATE <gtest/gtest.h> ${TAVRIX_PCH_STD_HEADERS})
    tavrix_sanitize_test_code(tavrix_test_pch)
    set_target_properties(tavrix_test_pch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # One code model for the header and every test (code linked with Qt
    # takes -fPIC).
    target_compile_options(tavrix_test_pch PRIVATE -fPIC)
  endif()
  target_precompile_headers(${target} REUSE_FROM tavrix_test_pch)
  target_compile_options(${target} PRIVATE -fPIC)
endfunction()

# tavrix_all_targets(out): every target the tree's folders make.
function(tavrix_all_targets out)
  set(all)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND all ${targets})
  endwhile()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# tavrix_use_std_pch_everywhere(): every C++ target of the tree that has no
# precompiled header of its own (the program's libraries, programs, plug-ins,
# the simulator, tools and benchmarks) shares the standard library's, one
# for each symbol visibility the targets are compiled with (a header is
# only shared between equal settings). The fuzzers keep their own
# instrumentation and go without.
function(tavrix_use_std_pch_everywhere)
  tavrix_pch_wanted(wanted)
  if(NOT wanted)
    return()
  endif()
  tavrix_all_targets(targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR t MATCHES "^tavrix_(std|test)_pch")
      continue()
    endif()
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(link_options ${t} LINK_OPTIONS)
    if(own OR reused OR "${link_options}" MATCHES "fsanitize=fuzzer")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    if(NOT "${sources}" MATCHES "\\.(cpp|cc|cxx)(;|$)")
      continue()
    endif()
    get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
    get_target_property(inlines ${t} VISIBILITY_INLINES_HIDDEN)
    if(NOT visibility)
      set(visibility default)
    endif()
    set(pch tavrix_std_pch_${visibility})
    if(inlines)
      string(APPEND pch _inlines_hidden)
    endif()
    if(NOT TARGET ${pch})
      add_library(${pch} OBJECT ${PROJECT_SOURCE_DIR}/cmake/std_pch.cpp)
      target_precompile_headers(${pch} PRIVATE ${TAVRIX_PCH_STD_HEADERS})
      target_compile_options(${pch} PRIVATE -fPIC)
      set_target_properties(${pch} PROPERTIES EXCLUDE_FROM_ALL ON CXX_VISIBILITY_PRESET ${visibility})
      if(inlines)
        set_target_properties(${pch} PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
      endif()
    endif()
    target_precompile_headers(${t} REUSE_FROM ${pch})
    target_compile_options(${t} PRIVATE -fPIC)
  endforeach()
endfunction()

# Which tests a configuration builds (TAVRIX_TEST_SET): "all" of them (the
# sanitizer build, and a plain cmake), "release" (TAVRIX_RELEASE_TESTS: the
# tests of the real program on optimised code) or "tsan" (TAVRIX_TSAN_TESTS:
# the tests of threaded code). The calls of the other tests still make their
# (empty) targets, so that what a folder says about them holds everywhere.
set(TAVRIX_TEST_SET all CACHE STRING "The tests to build: all, release or tsan")
set_property(CACHE TAVRIX_TEST_SET PROPERTY STRINGS all release tsan)
if(NOT TAVRIX_TEST_SET MATCHES "^(all|release|tsan)$")
  message(FATAL_ERROR "TAVRIX_TEST_SET must be all, release or tsan, not ${TAVRIX_TEST_SET}")
endif()
# The target "tavrix_tests" builds every test program of the configuration.
add_custom_target(tavrix_tests)

# tavrix_add_test(NAME name SOURCES ... LIBS ... [ENV K=V ...] [LABELS ...]
#                 [TIMEOUT s] [UNPRIVILEGED])
# The test cases of SOURCES, each a CTest test with the call's environment,
# labels and timeout. UNPRIVILEGED: tests of rights a user lacks (an
# unreadable file, a folder without write access); run as root they run
# under a throw-away unprivileged user instead (cmake/run_unprivileged), so
# they are never skipped for root's rights.
# The target `name` is the call's sources compiled (an object library, for
# the folder's own compile definitions, include folders and dependencies);
# the calls of one folder of the tree (pages/calibrate, plugins/Ostrel,
# host/app: the room) are linked into one test program,
# build/<configuration>/tests/tests_<room>, which keeps the link and
# GoogleTest's start-up once per room instead of once per call.
# CTest still runs one test case per process.
# With CMAKE_UNITY_BUILD (every configuration of scripts/build) sources are
# compiled in batches, as every target's are, and the calls of one room
# that are compiled alike are compiled together (tavrix_merge_test_calls):
# the file-local names of the test sources of a room must not clash.
# RELEASE_ONLY: a sweep too long for the sanitizers' pace runs on optimised
# code only (the release tests, or a plain build's).
# OPTIMISED_CASES regex: the call's cases whose names it finds (a walk over
# every page of every plug-in, in both languages) run on optimised code
# only: the release tests run them (and only them, of a call that is not a
# release test), the sanitizer builds leave them out; the call's other
# cases run as any.
function(tavrix_add_test)
  cmake_parse_arguments(T "UNPRIVILEGED;RELEASE_ONLY" "NAME;TIMEOUT;OPTIMISED_CASES" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  set(built ON)
  set(only_cases "")
  set(skipped_cases "")
  if(T_OPTIMISED_CASES AND (TAVRIX_SANITIZE OR TAVRIX_TSAN))
    set(skipped_cases "${T_OPTIMISED_CASES}")
  endif()
  if(TAVRIX_TEST_SET STREQUAL "release" AND NOT T_NAME IN_LIST TAVRIX_RELEASE_TESTS)
    if(T_OPTIMISED_CASES)
      set(only_cases "${T_OPTIMISED_CASES}")
    else()
      set(built OFF)
    endif()
  elseif(TAVRIX_TEST_SET STREQUAL "tsan" AND NOT T_NAME IN_LIST TAVRIX_TSAN_TESTS)
    set(built OFF)
  elseif(T_RELEASE_ONLY AND (TAVRIX_SANITIZE OR TAVRIX_TSAN))
    set(built OFF)
  endif()
  if(NOT built)
    add_library(${T_NAME} OBJECT EXCLUDE_FROM_ALL ${T_SOURCES})
    target_link_libraries(${T_NAME} PUBLIC ${T_LIBS} GTest::gtest)
    return()
  endif()
  add_library(${T_NAME} OBJECT ${T_SOURCES})
  target_link_libraries(${T_NAME} PUBLIC ${T_LIBS} GTest::gtest)
  # What every test may include (cmake/testing: tavrix_rights.h).
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/testing)
  tavrix_sanitize_test_code(${T_NAME})
  tavrix_use_test_pch(${T_NAME})

  set(sources "")
  foreach(src ${T_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${abs})
  endforeach()
  tavrix_test_room(room "${sources}")
  # A source can be in a program only once (the same file compiled for two
  # plug-ins): such a call opens a further program of the room.
  get_property(group GLOBAL PROPERTY TAVRIX_TEST_ROOM_${room})
  if(group)
    get_property(taken GLOBAL PROPERTY TAVRIX_TEST_SOURCES_${group})
    foreach(abs ${sources})
      if(abs IN_LIST taken)
        get_property(count GLOBAL PROPERTY TAVRIX_TEST_ROOM_COUNT_${room})
        math(EXPR count "${count} + 1")
        set_property(GLOBAL PROPERTY TAVRIX_TEST_ROOM_COUNT_${room} ${count})
        set(group "")
        set(suffix _${count})
        break()
      endif()
    endforeach()
  else()
    set_property(GLOBAL PROPERTY TAVRIX_TEST_ROOM_COUNT_${room} 1)
    set(suffix "")
  endif()
  if(NOT group)
    set(group tests_${room}${suffix})
    tavrix_add_test_program(${group})
    set_property(GLOBAL PROPERTY TAVRIX_TEST_ROOM_${room} ${group})
  endif()
  set_property(GLOBAL APPEND PROPERTY TAVRIX_TEST_SOURCES_${group} ${sources})
  # Linked into the program once the folders are read (tavrix_merge_test_calls).
  set_property(GLOBAL APPEND PROPERTY TAVRIX_TEST_CALLS_${group} ${T_NAME})

  # What CTest gives the call's test cases (cmake/TavrixTestList.cmake).
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(T_NAME IN_LIST TAVRIX_TSAN_TESTS)
    list(APPEND T_LABELS tsan)
  endif()
  set(emulator "")
  if(T_UNPRIVILEGED)
    set(emulator ${PROJECT_SOURCE_DIR}/cmake/run_unprivileged)
  endif()
  # The log file of the programs and plug-ins goes into the build tree.
  set(env TAVRIX_PROGRAM_DIR=${TAVRIX_PROGRAM_DIR} QT_QPA_PLATFORM=offscreen
      XDG_STATE_HOME=${CMAKE_BINARY_DIR}/state)
  # The leak checker's suppressions of system libraries (cmake/lsan.supp) in
  # every run of a case, by scripts/test or CTest alone, and in the programs
  # it starts (an X server's clients among them).
  if(TAVRIX_SANITIZE)
    list(APPEND env LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0)
  endif()
  list(APPEND env ${T_ENV})
  get_property(members_file TARGET ${group} PROPERTY TAVRIX_MEMBERS_FILE)
  file(APPEND ${members_file}
    "list(APPEND tavrix_members ${T_NAME})\n"
    "set(${T_NAME}_sources [==[${sources}]==])\n"
    "set(${T_NAME}_env [==[${env}]==])\n"
    "set(${T_NAME}_labels [==[${T_LABELS}]==])\n"
    "set(${T_NAME}_timeout ${T_TIMEOUT})\n"
    "set(${T_NAME}_emulator [==[${emulator}]==])\n"
    "set(${T_NAME}_only [==[${only_cases}]==])\n"
    "set(${T_NAME}_skipped [==[${skipped_cases}]==])\n")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/TavrixHeaders.cmake)

# tavrix_merge_test_calls(): links each test program's calls into it. The
# calls of a program (a room) with the same compile settings of their own
# (definitions, options) are compiled as one target, the first of them: a
# test source costs about a third of what a compiler run's start does
# (parsing the project's headers, generating the code of the templates it
# uses), so a room's calls share their batches instead of a run each. A
# definition that names a place (NAME="/path", such as the folder for
# pictures) does not keep calls apart unless they give the name two places;
# an include folder of its own does not either, unless a header in it has
# the name of one in the other's folders (tavrix_headers_clash), which
# would then be found in the wrong one. The first call takes the others'
# sources, places, include folders, libraries and dependencies; the others
# stay targets (built alone when named) outside "all". Which call a test
# case belongs to still comes from its source (cmake/TavrixTestList.cmake).
function(tavrix_merge_test_calls)
  get_property(programs GLOBAL PROPERTY TAVRIX_TEST_PROGRAMS)
  foreach(program ${programs})
    get_property(calls GLOBAL PROPERTY TAVRIX_TEST_CALLS_${program})
    set(hosts "")
    foreach(call ${calls})
      get_target_property(definitions ${call} COMPILE_DEFINITIONS)
      set(places "")
      set(others "")
      foreach(d ${definitions})
        if(d MATCHES "^[A-Za-z_][A-Za-z0-9_]*=\"/[^\"]*\"$")
          list(APPEND places "${d}")
        elseif(d)
          list(APPEND others "${d}")
        endif()
      endforeach()
      set(key "${program}|${others}|")
      foreach(p COMPILE_OPTIONS COMPILE_FEATURES CXX_STANDARD
                UNITY_BUILD PRECOMPILE_HEADERS PRECOMPILE_HEADERS_REUSE_FROM
                CXX_VISIBILITY_PRESET POSITION_INDEPENDENT_CODE)
        get_target_property(v ${call} ${p})
        string(APPEND key "${p}=${v}|")
      endforeach()
      string(MD5 id "${key}")
      get_target_property(includes ${call} INCLUDE_DIRECTORIES)
      if(NOT includes)
        set(includes "")
      endif()
      # The first host of these settings whose places and headers agree with
      # the call's.
      set(host "")
      foreach(candidate ${hosts_${id}})
        set(agree ON)
        foreach(d ${places})
          string(REGEX REPLACE "=.*" "" name "${d}")
          foreach(h ${places_${candidate}})
            if(h MATCHES "^${name}=" AND NOT h STREQUAL d)
              set(agree OFF)
            endif()
          endforeach()
        endforeach()
        if(agree)
          tavrix_headers_clash(clash "${includes_${candidate}}" "${includes}")
          if(clash)
            set(agree OFF)
          endif()
        endif()
        if(agree)
          set(host ${candidate})
          break()
        endif()
      endforeach()
      if(NOT host)
        list(APPEND hosts_${id} ${call})
        set(places_${call} "${places}")
        set(includes_${call} "${includes}")
        list(APPEND hosts ${call})
        continue()
      endif()
      foreach(d ${places})
        if(NOT d IN_LIST places_${host})
          list(APPEND places_${host} "${d}")
          set_property(TARGET ${host} APPEND PROPERTY COMPILE_DEFINITIONS "${d}")
        endif()
      endforeach()
      foreach(d ${includes})
        if(NOT d IN_LIST includes_${host})
          list(APPEND includes_${host} "${d}")
          set_property(TARGET ${host} APPEND PROPERTY INCLUDE_DIRECTORIES "${d}")
        endif()
      endforeach()
      get_target_property(sources ${call} SOURCES)
      get_target_property(dir ${call} SOURCE_DIR)
      foreach(src ${sources})
        get_filename_component(src ${src} ABSOLUTE BASE_DIR ${dir})
        set_property(TARGET ${host} APPEND PROPERTY SOURCES ${src})
      endforeach()
      foreach(p LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(v ${call} ${p})
        if(v)
          set_property(TARGET ${host} APPEND PROPERTY ${p} ${v})
        endif()
      endforeach()
      get_target_property(deps ${call} MANUALLY_ADDED_DEPENDENCIES)
      if(deps)
        add_dependencies(${host} ${deps})
      endif()
      set_property(TARGET ${call} PROPERTY EXCLUDE_FROM_ALL ON)
    endforeach()
    target_link_libraries(${program} PRIVATE ${hosts})
    # What a call's cases need besides its code (the plug-ins it loads, the
    # resources) is built with the program: the dependencies of an object
    # library order its compilation only.
    foreach(call ${calls})
      get_target_property(deps ${call} MANUALLY_ADDED_DEPENDENCIES)
      if(deps)
        add_dependencies(${program} ${deps})
      endif()
    endforeach()
  endforeach()
endfunction()

# tavrix_test_room(out sources): the room of a test call, from its folder
# (or, for a call made from the top folder, its first source's): the first
# two parts of the path below the source tree (leaving out "tests"), joined
# by "_", lower case.
function(tavrix_test_room out sources)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(rel STREQUAL "")
    list(GET sources 0 first)
    get_filename_component(dir ${first} DIRECTORY)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  endif()
  string(REPLACE "/" ";" parts "${rel}")
  list(REMOVE_ITEM parts tests)
  list(LENGTH parts n)
  if(n GREATER 2)
    list(SUBLIST parts 0 2 parts)
  endif()
  list(JOIN parts _ room)
  string(TOLOWER "${room}" room)
  string(MAKE_C_IDENTIFIER "${room}" room)
  set(${out} ${room} PARENT_SCOPE)
endfunction()

# tavrix_add_test_program(name): one test program of a room. After each link
# it lists its test cases (cmake/TavrixTestCases.cmake); CTest reads that list
# with the settings of the calls (cmake/TavrixTestList.cmake).
function(tavrix_add_test_program name)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/cmake/test_main.cpp)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  tavrix_rpath_to_program_folder(${name} ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(tavrix_tests ${name})
  set_property(GLOBAL APPEND PROPERTY TAVRIX_TEST_PROGRAMS ${name})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir.tests)
  set(members_file ${dir}/members.cmake)
  set(cases_file ${dir}/cases.cmake)
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${members_file} "# The tavrix_add_test calls linked into ${name}.\n")
  set_property(TARGET ${name} PROPERTY TAVRIX_MEMBERS_FILE ${members_file})
  # A changed listing script lists again.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/TavrixTestCases.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${name}> -D OUT=${cases_file}
            -D WORKING_DIR=${CMAKE_BINARY_DIR}/tests -D BUILD_DIR=${CMAKE_BINARY_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/TavrixTestCases.cmake
    VERBATIM)
  set(include_file ${dir}/include.cmake)
  file(WRITE ${include_file}
    "include([==[${PROJECT_SOURCE_DIR}/cmake/TavrixTestList.cmake]==])\n"
    "tavrix_test_list([==[${name}]==] [==[${CMAKE_BINARY_DIR}/tests/${name}]==] [==[${cases_file}]==]\n"
    "  [==[${members_file}]==] [==[${CMAKE_BINARY_DIR}/tests]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# tavrix_add_fuzz(NAME name SOURCES ... LIBS ... [CORPUS dir] [SECONDS n])
# A libFuzzer target, built only with TAVRIX_FUZZ; CTest runs it briefly.
# CORPUS is a folder of seed inputs kept in the source tree; the fuzzer
# reads it and writes what it finds into a folder of the build tree.
function(tavrix_add_fuzz)
  cmake_parse_arguments(F "" "NAME;SECONDS;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT TAVRIX_FUZZ)
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 20)
  endif()
  # TAVRIX_FUZZ_PERCENT: the share of its seconds each fuzzer runs for (CI
  # runs them for a quarter: the same seed and seeds every run).
  if(TAVRIX_FUZZ_PERCENT MATCHES "^[1-9][0-9]*$")
    math(EXPR F_SECONDS "(${F_SECONDS} * ${TAVRIX_FUZZ_PERCENT} + 99) / 100")
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  tavrix_rpath_to_program_folder(${F_NAME} ${CMAKE_BINARY_DIR}/fuzz)
  set(corpus "")
  if(F_CORPUS)
    set(found ${CMAKE_BINARY_DIR}/fuzz/${F_NAME}_found)
    file(MAKE_DIRECTORY ${found})
    get_filename_component(seeds ${F_CORPUS} ABSOLUTE)
    set(corpus ${found} ${seeds})
  endif()
  add_test(NAME fuzz.${F_NAME}
    COMMAND ${F_NAME} -max_total_time=${F_SECONDS} -seed=1 -rss_limit_mb=2048 ${corpus}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_tests_properties(fuzz.${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()

# tavrix_no_gnu_unique(target ...)
# GCC marks a library holding a "unique" symbol (a static inside an inline
# template of the standard library) as never to be unloaded; a plug-in must
# really go away on release, so such symbols are made ordinary ones in it and
# in the static code it is built from.
function(tavrix_no_gnu_unique)
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fno-gnu-unique TAVRIX_HAVE_NO_GNU_UNIQUE)
  if(TAVRIX_HAVE_NO_GNU_UNIQUE)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -fno-gnu-unique)
    endforeach()
  endif()
endfunction()

# Where the version script of export set SET ("device" or "offline") is
# written at build time (framework/hart/api makes it from the export list).
set(TAVRIX_EXPORT_MAP_DIR ${CMAKE_BINARY_DIR}/exports)
function(tavrix_export_map_file set out)
  set(${out} ${TAVRIX_EXPORT_MAP_DIR}/${set}.map PARENT_SCOPE)
endfunction()

# tavrix_add_plugin(NAME name SOURCES ... [LIBS ...] [EXPORTS device|offline|chinese]
#                   [DEFINITIONS ...] [OUTPUT_DIRECTORY dir])
# A plug-in: a MODULE library "<name>.so" (no "lib" prefix) in the program
# folder, or in OUTPUT_DIRECTORY (test fixtures keep out of the program
# folder), compiled with hidden visibility so that only what the code marks
# for export leaves it. With EXPORTS the linker's version script of that
# export set limits the exports further and the static libraries' symbols
# stay inside.
# Outside the sanitizer builds every symbol must resolve at link time.
function(tavrix_add_plugin)
  cmake_parse_arguments(P "" "NAME;EXPORTS;OUTPUT_DIRECTORY" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  set(P_INSTALL OFF)
  if(NOT P_OUTPUT_DIRECTORY)
    set(P_OUTPUT_DIRECTORY ${TAVRIX_PROGRAM_DIR})
    set(P_INSTALL ON)
  endif()
  add_library(${P_NAME} MODULE ${P_SOURCES})
  # The plug-ins of the program folder are installed with it.
  if(P_INSTALL)
    install(TARGETS ${P_NAME} LIBRARY DESTINATION ${TAVRIX_INSTALL_DIR})
    set_property(GLOBAL APPEND PROPERTY TAVRIX_PROGRAM_TARGETS ${P_NAME})
  endif()
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBS})
  if(P_DEFINITIONS)
    target_compile_definitions(${P_NAME} PRIVATE ${P_DEFINITIONS})
  endif()
  set_target_properties(${P_NAME} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME ${P_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  tavrix_no_gnu_unique(${P_NAME})
  tavrix_rpath_to_program_folder(${P_NAME} ${P_OUTPUT_DIRECTORY})
  if(P_EXPORTS)
    if(NOT P_EXPORTS MATCHES "^(device|offline|chinese)$")
      message(FATAL_ERROR "tavrix_add_plugin(${P_NAME}): EXPORTS must be device, offline or chinese")
    endif()
    tavrix_export_map_file(${P_EXPORTS} map)
    add_dependencies(${P_NAME} tvx_export_maps)
    set_property(TARGET ${P_NAME} APPEND PROPERTY LINK_DEPENDS ${map})
    target_link_options(${P_NAME} PRIVATE
      -Wl,--version-script=${map}
      -Wl,--exclude-libs,ALL)
  endif()
  # The sanitizers' runtimes are linked into the programs, not into shared
  # objects: a plug-in of the sanitizer builds leaves their symbols to the
  # program that loads it.
  if(NOT TAVRIX_SANITIZE AND NOT TAVRIX_TSAN)
    target_link_options(${P_NAME} PRIVATE -Wl,-z,defs)
  endif()
endfunction()

# tavrix_add_exports_test(NAME test PLUGIN target EXPORTS device|offline)
# A test that the plug-in's dynamic symbol table defines exactly the
# exports of its set, as the written version script names them.
function(tavrix_add_exports_test)
  cmake_parse_arguments(E "" "NAME;PLUGIN;EXPORTS" "" ${ARGN})
  tavrix_export_map_file(${E_EXPORTS} map)
  add_test(NAME ${E_NAME}
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${E_PLUGIN}> -DNM=${CMAKE_NM} -DEXPORT_MAP=${map}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_exports.cmake)
endfunction()

# Adds every child folder of the current source folder that has a CMakeLists.txt,
# so that areas shared by several modules need no central list.
function(tavrix_add_children)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/TavrixLanguage.cmake)

# The target "program": everything a user runs, and nothing else (no test,
# fixture or fuzzer): the program, the plug-ins of the program folder, the
# resources and the device table, the simulator and the demo's walk.
# Plug-ins made with tavrix_add_plugin into the program folder join by
# themselves.
function(tavrix_add_program_target)
  get_property(targets GLOBAL PROPERTY TAVRIX_PROGRAM_TARGETS)
  add_custom_target(program)
  foreach(t Tavrix tvx_ui tvx_resources host_device_table tavrix-sim tavrix-demo-walk ${targets})
    if(TARGET ${t})
      add_dependencies(program ${t})
    endif()
  endforeach()
endfunction()

# With a test set other than "all", "all" builds what a user runs and the
# tests of the set: libraries (and the fixture plug-ins of the tests) are
# built only where something of that needs them.
function(tavrix_only_what_the_tests_need)
  if(TAVRIX_TEST_SET STREQUAL "all")
    return()
  endif()
  get_property(program GLOBAL PROPERTY TAVRIX_PROGRAM_TARGETS)
  tavrix_all_targets(targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY)$"
       OR (type STREQUAL "MODULE_LIBRARY" AND NOT t IN_LIST program))
      set_property(TARGET ${t} PROPERTY EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
endfunction()
