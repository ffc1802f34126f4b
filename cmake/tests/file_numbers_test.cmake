# cmake -D SOURCE=<the tree> -P file_numbers_test.cmake
# The code of the pages, the plug-ins and the main program reads a number,
# a count or a flag from a file only through the checked reader
# (plugin::RecordReader, or ParseNumber / ParseCount on a value read with
# IniDocument::GetChecked): no C conversion that takes the head of a text
# (strtod, atof, strtol, sscanf, ...), no LeadingInteger, and no number
# read straight off an unchecked Get, GetIniText, ReadString or the print
# header's PrintHeaderValue, nor a flag made by comparing such a value with
# a numeral ("!= \"0\"" takes "0x1" or a cut "0\0" for ticked). Test and
# fuzz code is left out: its oracles read the files on their own to check
# the readers.
#
# The allow-list names the few conversions of texts that come from no file,
# each with its reason: "<path>|<what the line holds>|<why>".
cmake_minimum_required(VERSION 3.25)

set(allowed
  "pages/report/src/linearity_test_dlg.cpp|std::strtod(text.c_str()|a cell of the page's own table: typed, or measured and written by the page"
  "pages/report/src/calibration_report.cpp|std::strtod(text.c_str()|the error cell the page measured and wrote itself"
  "pages/ostrel/src/linearity_test_dlg.cpp|std::strtol(text.c_str()|a percent cell of the page's own table"
  "pages/ostrel/src/linearity_test_dlg.cpp|std::strtod(GetItemText(kError[i])|the error cell the page measured and wrote itself"
  "pages/sensor/src/settings_family.cpp|LeadingInteger(saved_[kDisplayTemperature])|the list index the page itself remembered of its last write"
  "plugins/Sarnive/src/user_file.cpp|LeadingInteger(std::string_view text)|the offline page's shown unit name only; its download reads every value through its checked reader"
  "plugins/Sarnive/src/user_file.cpp|LeadingInteger(text)|the same shown unit name"
  "plugins/Sarnive/include/sarnive/user_file.h|LeadingInteger(std::string_view text)|the declaration of the shown unit name's reading"
  "host/app/port_list.cpp|std::stoul(std::string(digits))|a device name's number, checked to be at most six digits first"
  "host/app/port_list.cpp|std::stol(pid)|a file name's process number, checked to be at most nine digits first"
)

set(conversion "(^|[^A-Za-z0-9_])(strtod|strtof|strtold|strtol|strtoll|strtoul|strtoull|atof|atoi|atol|atoll|sscanf|stoi|stol|stoll|stoul|stof|stod|stold|LeadingInteger)[ \t]*\\(")
set(unchecked "(ParseNumber|ParseCount|ParseDecimal|ParseDecimalInteger|from_chars)[ \t]*\\([^;]*(\\.Get|->Get|GetIniText|ReadString|PrintHeaderValue)[ \t]*\\(")
set(compared "(\\.Get|->Get|GetIniText|ReadIniText|ReadString|PrintHeaderValue)[ \t]*\\([^;]*\\)[ \t]*[!=]=[ \t]*\"[-+0-9]")

set(found "")
foreach(area pages plugins host)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE} ${SOURCE}/${area}/*.cpp ${SOURCE}/${area}/*.h)
  foreach(f ${sources})
    if(f MATCHES "/tests/|/fuzz/|/testing/")
      continue()
    endif()
    file(STRINGS ${SOURCE}/${f} lines REGEX "${conversion}|${unchecked}|${compared}")
    # A line holding ";" comes as several items: each is looked at alone.
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      if(line MATCHES "^//" OR NOT line MATCHES "${conversion}|${unchecked}|${compared}")
        continue()
      endif()
      set(ok OFF)
      foreach(entry IN LISTS allowed)
        string(FIND "${entry}" "|" bar)
        string(SUBSTRING "${entry}" 0 ${bar} path)
        math(EXPR from "${bar} + 1")
        string(SUBSTRING "${entry}" ${from} -1 rest)
        string(FIND "${rest}" "|" bar)
        string(SUBSTRING "${rest}" 0 ${bar} what)
        string(FIND "${line}" "${what}" at)
        if(path STREQUAL f AND at GREATER -1)
          set(ok ON)
        endif()
      endforeach()
      if(NOT ok)
        string(APPEND found "\n  ${f}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "A number read from a file past the checked reader:${found}")
endif()

# The check itself: each kind of line it must find.
set(probe "${CMAKE_CURRENT_LIST_DIR}/file_numbers_probe.txt")
file(STRINGS ${probe} probes)
foreach(line IN LISTS probes)
  if(line STREQUAL "" OR line MATCHES "^[ \t]*$")
    continue()
  endif()
  if(NOT line MATCHES "${conversion}|${unchecked}|${compared}")
    message(FATAL_ERROR "The check misses: ${line}")
  endif()
endforeach()
foreach(line "plugin::ParseNumber(GetItemText(id))" "reader.Number(key)" "doc.GetChecked(section, key, broken)"
             "// strtod(text) in a comment is no call" "if (GetItemText(kCount) == \"0\") return;"
             "GetButton(kRangeCheck).GetCheck() == 1" "reader.Flag(kRangeFlagKey)")
  if(line MATCHES "${conversion}|${unchecked}|${compared}" AND NOT line MATCHES "^//")
    message(FATAL_ERROR "The check takes a checked reading for an unchecked one: ${line}")
  endif()
endforeach()
