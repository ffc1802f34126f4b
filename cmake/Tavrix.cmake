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


# Every test program parses GoogleTest; with clang (the sanitizer build) it
# is compiled once, in one precompiled header that the tests share, which
# takes about a quarter off each test's compile there. GCC's release build
# gains nothing from it at -O2 (its time goes into code generation), so it
# does without.
option(TAVRIX_TEST_PCH "Share one precompiled GoogleTest header among the tests (clang)" ON)
function(tavrix_use_test_pch target)
  if(NOT TAVRIX_TEST_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  if(NOT TARGET tavrix_test_pch)
    add_executable(tavrix_test_pch ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
    target_link_libraries(tavrix_test_pch PRIVATE GTest::gtest GTest::gtest_main)
    target_precompile_headers(tavrix_test_pch PRIVATE <gtest/gtest.h>)
    set_target_properties(tavrix_test_pch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # One code model for the header and every test (code linked with Qt
    # takes -fPIC).
    target_compile_options(tavrix_test_pch PRIVATE -fPIC)
  endif()
  target_precompile_headers(${target} REUSE_FROM tavrix_test_pch)
  target_compile_options(${target} PRIVATE -fPIC)
endfunction()

# tavrix_add_test(NAME name SOURCES ... LIBS ... [ENV K=V ...] [LABELS ...]
#                 [UNPRIVILEGED])
# One GoogleTest executable; every test case becomes a CTest test.
# UNPRIVILEGED: tests of rights a user lacks (an unreadable file, a folder
# without write access); run as root they run under a throw-away
# unprivileged user instead (cmake/run_unprivileged), so they are never
# skipped for root's rights.
function(tavrix_add_test)
  cmake_parse_arguments(T "UNPRIVILEGED" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  tavrix_use_test_pch(${T_NAME})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  tavrix_rpath_to_program_folder(${T_NAME} ${CMAKE_BINARY_DIR}/tests)
  if(T_UNPRIVILEGED)
    set_target_properties(${T_NAME} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/run_unprivileged)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(T_NAME IN_LIST TAVRIX_TSAN_TESTS)
    list(APPEND T_LABELS tsan)
  endif()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}"
    DISCOVERY_TIMEOUT 60)
  # The environment is a list, which gtest_discover_tests would split into
  # separate properties; set it on the discovered tests from a file of our own
  # that CTest reads after the discovery file.
  # The log file of the programs and plug-ins goes into the build tree.
  set(env TAVRIX_PROGRAM_DIR=${TAVRIX_PROGRAM_DIR} QT_QPA_PLATFORM=offscreen
      XDG_STATE_HOME=${CMAKE_BINARY_DIR}/state ${T_ENV})
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_env.cmake)
  file(WRITE ${env_file}
    "if(${T_NAME}_TESTS)\n"
    "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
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

# tavrix_add_plugin(NAME name SOURCES ... [LIBS ...] [EXPORTS device|offline]
#                   [DEFINITIONS ...] [OUTPUT_DIRECTORY dir])
# A plug-in: a MODULE library "<name>.so" (no "lib" prefix) in the program
# folder, or in OUTPUT_DIRECTORY (test fixtures keep out of the program
# folder), compiled with hidden visibility so that only what the code marks
# for export leaves it. With EXPORTS the linker's version script of that
# export set limits the exports further and the static libraries' symbols
# stay inside.
# Outside the sanitizer build every symbol must resolve at link time.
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
    if(NOT P_EXPORTS MATCHES "^(device|offline)$")
      message(FATAL_ERROR "tavrix_add_plugin(${P_NAME}): EXPORTS must be device or offline")
    endif()
    tavrix_export_map_file(${P_EXPORTS} map)
    add_dependencies(${P_NAME} tvx_export_maps)
    set_property(TARGET ${P_NAME} APPEND PROPERTY LINK_DEPENDS ${map})
    target_link_options(${P_NAME} PRIVATE
      -Wl,--version-script=${map}
      -Wl,--exclude-libs,ALL)
  endif()
  if(NOT TAVRIX_SANITIZE)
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
