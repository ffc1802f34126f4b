# The language files of the plug-ins, made at build time.
#
# The texts of the standard pages and of a family's menu are kept once, in
# resources/texts/<set>/CHINESE.INI and ENGLISH.INI; a plug-in keeps only its
# own keys and the texts it changes, in <OWN>/<model>_CH.INI and
# <model>_EN.INI. The two files the plug-in reads,
# Language/CHINESE/<model>_CH.INI and Language/ENGLISH/<model>_EN.INI, are
# merged from the shared sets in the order given, then the plug-in's own file
# (tvx_merge_ini: a later file adds keys and overrides values).
set(TAVRIX_TEXTS_DIR ${CMAKE_CURRENT_LIST_DIR}/../resources/texts)
cmake_path(NORMAL_PATH TAVRIX_TEXTS_DIR)

# tavrix_language_files(TARGET target MODEL word [SHARED set ...] [OWN dir]
#                       [OUTPUT_DIRECTORY dir] [LANGUAGES CHINESE|ENGLISH ...])
# Both language files of `word` (or only those of LANGUAGES: a plug-in that
# is always Chinese ships no English file) in OUTPUT_DIRECTORY/Language/
# (the program folder unless given), made before `target` is built. OWN defaults to the
# calling folder's language/; a plug-in without a file of its own there
# ships the shared texts alone.
function(tavrix_language_files)
  cmake_parse_arguments(L "" "TARGET;MODEL;OWN;OUTPUT_DIRECTORY" "SHARED;LANGUAGES" ${ARGN})
  if(NOT L_TARGET OR NOT L_MODEL)
    message(FATAL_ERROR "tavrix_language_files: TARGET and MODEL are required")
  endif()
  if(NOT L_OUTPUT_DIRECTORY)
    set(L_OUTPUT_DIRECTORY ${TAVRIX_PROGRAM_DIR})
  endif()
  if(NOT L_OWN)
    set(L_OWN ${CMAKE_CURRENT_SOURCE_DIR}/language)
  endif()
  if(NOT L_LANGUAGES)
    set(L_LANGUAGES CHINESE ENGLISH)
  endif()
  set(outputs "")
  foreach(language ${L_LANGUAGES})
    if(language STREQUAL "CHINESE")
      set(suffix CH)
    else()
      set(suffix EN)
    endif()
    set(inputs "")
    foreach(set ${L_SHARED})
      set(file ${TAVRIX_TEXTS_DIR}/${set}/${language}.INI)
      if(NOT EXISTS ${file})
        message(FATAL_ERROR "tavrix_language_files(${L_MODEL}): no shared texts ${file}")
      endif()
      list(APPEND inputs ${file})
    endforeach()
    set(own ${L_OWN}/${L_MODEL}_${suffix}.INI)
    if(EXISTS ${own})
      list(APPEND inputs ${own})
    endif()
    if(NOT inputs)
      message(FATAL_ERROR "tavrix_language_files(${L_MODEL}): neither shared texts nor ${own}")
    endif()
    set(out ${L_OUTPUT_DIRECTORY}/Language/${language}/${L_MODEL}_${suffix}.INI)
    add_custom_command(OUTPUT ${out}
      COMMAND $<TARGET_FILE:tvx_merge_ini> ${out} ${inputs}
      DEPENDS tvx_merge_ini ${inputs}
      COMMENT "Making Language/${language}/${L_MODEL}_${suffix}.INI"
      VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(${L_TARGET}_language ALL DEPENDS ${outputs})
  add_dependencies(${L_TARGET} ${L_TARGET}_language)
endfunction()
