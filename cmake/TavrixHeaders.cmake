# Which headers a source would find below its include folders
# (cmake/Tavrix.cmake; a script test: cmake/tests/headers_clash_test.cmake).

# tavrix_headers_clash(out folders others): whether a header below one of
# the include folders `others` that `folders` lacks has the same name (path
# below its folder) as one below `folders`, so that a source would find a
# different file once it is compiled with both. A folder given by a
# generator expression that only one side has is taken to clash.
function(tavrix_headers_clash out folders others)
  set(${out} OFF PARENT_SCOPE)
  foreach(d ${folders} ${others})
    if(d MATCHES "\\$<" AND NOT (d IN_LIST folders AND d IN_LIST others))
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(mine "")
  foreach(d ${folders})
    tavrix_headers_below(names "${d}")
    list(APPEND mine ${names})
  endforeach()
  foreach(d ${others})
    if(d IN_LIST folders)
      continue()
    endif()
    tavrix_headers_below(names "${d}")
    foreach(n ${names})
      if(n IN_LIST mine)
        set(${out} ON PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

# tavrix_headers_below(out folder): the headers below an include folder, by
# their path below it (read once a configure run).
function(tavrix_headers_below out folder)
  string(MD5 id "${folder}")
  get_property(known GLOBAL PROPERTY TAVRIX_HEADERS_${id} SET)
  if(NOT known)
    set(names "")
    if(IS_DIRECTORY "${folder}")
      file(GLOB_RECURSE names RELATIVE "${folder}" "${folder}/*.h" "${folder}/*.hpp" "${folder}/*.inc")
    endif()
    set_property(GLOBAL PROPERTY TAVRIX_HEADERS_${id} "${names}")
  endif()
  get_property(names GLOBAL PROPERTY TAVRIX_HEADERS_${id})
  set(${out} "${names}" PARENT_SCOPE)
endfunction()
