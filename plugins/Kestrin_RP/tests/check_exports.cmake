# Checks that LIBRARY defines exactly the nine plug-in exports in its dynamic
# symbol table (run with -DLIBRARY=... -DNM=...).
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(found "")
foreach(line ${lines})
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
    set(name ${CMAKE_MATCH_1})
    # Linker-made markers of the version script and sanitizer runtimes are not ours.
    if(NOT name MATCHES "^(_init|_fini|__bss_start|_edata|_end|__asan.*|__ubsan.*|__sanitizer.*|__lsan.*)$")
      list(APPEND found ${name})
    endif()
  endif()
endforeach()
list(SORT found)
set(expected GetBtnName GetHartHandle GetLanguage GetListButtonNumber GetMainDlgPoint
    GetSubBtnName GetSubBtnState SetBtnDown TerminalDll)
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported: ${found}\nexpected: ${expected}")
endif()
message(STATUS "exports: ${found}")
