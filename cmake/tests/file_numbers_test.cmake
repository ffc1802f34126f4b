# cmake -D SOURCE=<the tree> -P file_numbers_test.cmake
# The code of the pages, the plug-ins, the main program and the stand-alone
# tools reads a number, a count or a flag from text only through the one
# reading that takes a text whole: the checked reader for files
# (plugin::RecordReader, or ParseNumber / ParseCount / ParseDecimal on a
# value read with IniDocument::GetChecked) and the number edit for typed
# text. Two checks:
#
# - Every C and C++ number conversion, found in the code's token stream
#   (comments, string and character literals removed, lines joined), so
#   that no layout hides one: strto*, ato*, sto*, from_chars, the scanf
#   family, LeadingInteger, named anywhere (a call split over lines, a
#   pointer to one), and extraction from an input stream into anything but
#   a string. Each is refused but for the few the allow-list names: a file,
#   a conversion, how many times the file names it, and why that reading
#   takes no text of a file or of a user. A new one in the same file
#   changes the count and fails too.
# - A number or a flag taken straight off an unchecked Get, GetIniText,
#   ReadString or the print header's PrintHeaderValue (one line at a time:
#   ParseNumber(doc.Get(...)), a value compared with a numeral such as
#   "!= \"0\"", which takes "0x1" or a cut "0\0" for ticked).
#
# Test and fuzz code is left out: its oracles read the files on their own
# to check the readers.
cmake_minimum_required(VERSION 3.25)

set(allowed
  "pages/report/src/linearity_test_dlg.cpp|strtod|1|a cell of the page's own table: typed, or measured and written by the page"
  "pages/report/src/calibration_report.cpp|strtod|1|the error cell the page measured and wrote itself"
  "pages/ostrel/src/linearity_test_dlg.cpp|strtol|1|a percent cell of the page's own table"
  "pages/ostrel/src/linearity_test_dlg.cpp|strtod|1|the error cell the page measured and wrote itself"
  "pages/sensor/src/settings_family.cpp|LeadingInteger|1|the list index the page itself remembered of its last write"
  "pages/flow/src/flow_conversion.cpp|from_chars|1|the shortest text of a float the page wrote itself with to_chars, read back"
  "pages/target/src/target_user_trim_dlg.cpp|from_chars|1|the shortest text of a float the page wrote itself with to_chars, read back"
  "plugins/Sarnive/src/user_file.cpp|LeadingInteger|2|the offline page's shown unit name only, its download reads every value through its checked reader"
  "plugins/Sarnive/include/sarnive/user_file.h|LeadingInteger|1|the declaration of the shown unit name's reading"
  "plugins/Sarnive/src/download_values.cpp|from_chars|1|the offline download's own whole-text reading (decimal characters only, finite, within a float), beside the checked reader"
  "host/app/port_list.cpp|stoul|1|a device name's number, checked to be at most six digits first"
  "host/app/port_list.cpp|stol|1|a file name's process number, checked to be at most nine digits first"
  "host/app/port_list.cpp|>>|1|the kernel's serial-port type in sysfs, a failed extraction counts as no port"
)

# ---- The token stream ------------------------------------------------------

# Comments and literals, leftmost first, so that one never hides in another.
set(string_literal "\"([^\"\\\\\n]|\\\\.)*\"")
set(char_literal "'([^'\\\\\n]|\\\\.)*'")
set(line_comment "//[^\n]*")
set(block_comment "/\\*([^*]|\\*+[^*/])*\\*+/")
set(noise "${string_literal}|${char_literal}|${line_comment}|${block_comment}")

set(conversions "strtod|strtof|strtold|strtol|strtoll|strtoul|strtoull|strtoimax|strtoumax|wcstod|wcstof|wcstol|wcstoll|wcstoul|wcstoull|atof|atoi|atol|atoll|stoi|stol|stoll|stoul|stoull|stof|stod|stold|from_chars|sscanf|vsscanf|fscanf|vfscanf|scanf|vscanf|swscanf|LeadingInteger")
set(input_streams "istringstream|wistringstream|stringstream|wstringstream|istream|wistream|ifstream|wifstream|fstream|iostream")
set(name "[A-Za-z_][A-Za-z0-9_]*")
set(gap "[ \t\r\n]*")

# The code of `text` without comments and literals.
function(code_of text out)
  string(REGEX REPLACE "${noise}" " " code "${text}")
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

# The conversions `code` names, one entry a naming ("strtod", ">>"): each
# conversion token, each extraction from a named input stream (or cin)
# into anything but a string, each from a stream made on the spot.
function(conversions_in code out)
  string(REGEX MATCHALL "${name}" tokens "${code}")
  set(found ${tokens})
  list(FILTER found INCLUDE REGEX "^(${conversions})$")
  set(streams cin wcin)
  string(REGEX MATCHALL "(${input_streams})${gap}[&*]*${gap}${name}" declared "${code}")
  foreach(d IN LISTS declared)
    string(REGEX REPLACE ".*[^A-Za-z0-9_](${name})$" "\\1" d "${d}")
    list(APPEND streams "${d}")
  endforeach()
  set(strings "")
  string(REGEX MATCHALL "(string_view|wstring|string)${gap}[&*]*${gap}${name}" declared "${code}")
  foreach(d IN LISTS declared)
    string(REGEX REPLACE ".*[^A-Za-z0-9_](${name})$" "\\1" d "${d}")
    list(APPEND strings "${d}")
  endforeach()
  string(REGEX MATCHALL "${name}${gap}>>${gap}${name}" extractions "${code}")
  foreach(e IN LISTS extractions)
    string(REGEX REPLACE "^(${name})${gap}>>${gap}(${name})$" "\\1;\\2" pair "${e}")
    list(GET pair 0 from)
    list(GET pair 1 into)
    if(from IN_LIST streams AND NOT into IN_LIST strings)
      list(APPEND found ">>")
    endif()
  endforeach()
  string(REGEX MATCHALL "(${input_streams})${gap}[({][^;]*[)}]${gap}>>" made "${code}")
  foreach(m IN LISTS made)
    list(APPEND found ">>")
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# ---- The unchecked reads, line by line ---------------------------------------

set(unchecked "(ParseNumber|ParseCount|ParseDecimal|ParseDecimalInteger|from_chars)[ \t]*\\([^;]*(\\.Get|->Get|GetIniText|ReadString|PrintHeaderValue)[ \t]*\\(")
set(compared "(\\.Get|->Get|GetIniText|ReadIniText|ReadString|PrintHeaderValue)[ \t]*\\([^;]*\\)[ \t]*[!=]=[ \t]*\"[-+0-9]")

# ---- The tree ----------------------------------------------------------------

set(found "")
foreach(area pages plugins host tools)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE} ${SOURCE}/${area}/*.cpp ${SOURCE}/${area}/*.h)
  foreach(f ${sources})
    if(f MATCHES "/tests/|/fuzz/|/testing/")
      continue()
    endif()
    file(READ ${SOURCE}/${f} text)
    code_of("${text}" code)
    conversions_in("${code}" all)
    set(named ${all})
    list(REMOVE_DUPLICATES named)
    foreach(conversion IN LISTS named)
      set(count 0)
      foreach(c IN LISTS all)
        if(c STREQUAL conversion)
          math(EXPR count "${count} + 1")
        endif()
      endforeach()
      set(allowed_count 0)
      foreach(entry IN LISTS allowed)
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 0 path)
        list(GET fields 1 what)
        list(GET fields 2 times)
        if(path STREQUAL f AND what STREQUAL conversion)
          set(allowed_count ${times})
        endif()
      endforeach()
      if(NOT count EQUAL allowed_count)
        string(APPEND found "\n  ${f}: ${conversion} named ${count} times (allowed: ${allowed_count})")
      endif()
    endforeach()

    file(STRINGS ${SOURCE}/${f} lines REGEX "${unchecked}|${compared}")
    # A line holding ";" comes as several items: each is looked at alone.
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      if(NOT line MATCHES "^//" AND line MATCHES "${unchecked}|${compared}")
        string(APPEND found "\n  ${f}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
# An allowed conversion that is gone leaves its entry stale.
foreach(entry IN LISTS allowed)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 path)
  list(GET fields 1 what)
  if(NOT EXISTS ${SOURCE}/${path})
    string(APPEND found "\n  ${path}: allowed for ${what}, but there is no such file")
    continue()
  endif()
  file(READ ${SOURCE}/${path} text)
  code_of("${text}" code)
  conversions_in("${code}" all)
  if(NOT what IN_LIST all)
    string(APPEND found "\n  ${path}: allowed for ${what}, which it no longer names")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "A number read from text past the checked reader and the number edit:${found}")
endif()

# ---- The check itself --------------------------------------------------------

# Each kind of line the line check must find.
set(probe "${CMAKE_CURRENT_LIST_DIR}/file_numbers_probe.txt")
file(STRINGS ${probe} probes)
foreach(line IN LISTS probes)
  if(line STREQUAL "" OR line MATCHES "^[ \t]*$")
    continue()
  endif()
  code_of("${line}" code)
  conversions_in("${code}" named)
  if(NOT line MATCHES "${unchecked}|${compared}" AND named STREQUAL "")
    message(FATAL_ERROR "The check misses: ${line}")
  endif()
endforeach()
# Each bypass of a line-at-a-time check, as code spread over lines: every
# snippet of the probe (snippets end at a line "----") names a conversion.
file(READ "${CMAKE_CURRENT_LIST_DIR}/file_numbers_bypasses.txt" bypasses)
set(snippets 0)
while(NOT bypasses STREQUAL "")
  string(FIND "${bypasses}" "\n----\n" end)
  if(end EQUAL -1)
    set(snippet "${bypasses}")
    set(bypasses "")
  else()
    string(SUBSTRING "${bypasses}" 0 ${end} snippet)
    math(EXPR rest "${end} + 6")
    string(SUBSTRING "${bypasses}" ${rest} -1 bypasses)
  endif()
  code_of("${snippet}" code)
  conversions_in("${code}" named)
  if(named STREQUAL "")
    message(FATAL_ERROR "The check misses the bypass:\n${snippet}")
  endif()
  math(EXPR snippets "${snippets} + 1")
endwhile()
if(snippets LESS 6)
  message(FATAL_ERROR "The bypasses of the check's probe did not all read (${snippets})")
endif()
# And takes none of these for one.
foreach(line "plugin::ParseNumber(GetItemText(id))" "reader.Number(key)" "doc.GetChecked(section, key, broken)"
             "// strtod(text) in a comment is no call" "if (GetItemText(kCount) == \"0\") return;"
             "GetButton(kRangeCheck).GetCheck() == 1" "reader.Flag(kRangeFlagKey)"
             "Log(\"strtod(text) in a text is no call\");" "/* a block naming atoi(x)\n over two lines */ f();"
             "std::istringstream in(text); std::string word; in >> word;" "const int shifted = bits >> count;"
             "const char quote = '\"'; Use(strtod_like);" "std::to_chars(out, end, value);")
  code_of("${line}" code)
  conversions_in("${code}" named)
  if(NOT named STREQUAL "" OR (line MATCHES "${unchecked}|${compared}" AND NOT line MATCHES "^//"))
    message(FATAL_ERROR "The check takes a checked reading for an unchecked one: ${line}")
  endif()
endforeach()
