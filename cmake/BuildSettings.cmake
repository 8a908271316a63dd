# Texts fixed when the program is built: the dedication of the form's title row,
# the notice at the foot of the printed report and where printed lines go.

set(VELORIN_DEDICATION "my friends" CACHE STRING
    "Name after \"For \" at the right end of the form's title row")
set(VELORIN_NOTICE "Computed with Velorin from its built-in tables" CACHE STRING
    "Notice line at the foot of the printed report (at most 63 characters)")
set(VELORIN_PRINTER_DEVICE "/dev/lp0" CACHE STRING
    "Printer: a device or file path, or |command that reads the lines on its standard input")

# velorin_setting_literal(<out> <value>): the value as a C++ string literal.
function(velorin_setting_literal out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# Characters are counted, not bytes, so a name such as "Łódź" counts four.
function(velorin_text_length text out_var)
  string(HEX "${text}" hex)
  string(REGEX MATCHALL ".." bytes "${hex}")
  set(length 0)
  foreach(byte IN LISTS bytes)
    if(NOT byte MATCHES "^[89ab]")  # UTF-8 continuation bytes are 80 to BF
      math(EXPR length "${length} + 1")
    endif()
  endforeach()
  set(${out_var} ${length} PARENT_SCOPE)
endfunction()

velorin_text_length("${VELORIN_DEDICATION}" dedication_length)
# "V E L O R I N" takes 13 columns; at least one blank must separate it from
# "For <name>" within the 63 columns of the title row.
math(EXPR dedication_room "63 - 13 - 1 - 4")
if(dedication_length EQUAL 0)
  message(FATAL_ERROR "VELORIN_DEDICATION is empty: the title row needs a name after \"For \".")
endif()
if(dedication_length GREATER dedication_room)
  message(FATAL_ERROR
    "VELORIN_DEDICATION \"${VELORIN_DEDICATION}\" has ${dedication_length} characters; "
    "at most ${dedication_room} fit after \"V E L O R I N\" and \"For \" in the 63-column title row.")
endif()

velorin_text_length("${VELORIN_NOTICE}" notice_length)
if(notice_length GREATER 63)
  message(FATAL_ERROR
    "VELORIN_NOTICE has ${notice_length} characters; the printed notice line holds at most 63.")
endif()

# Blanks alone name neither a path nor a command.
if(VELORIN_PRINTER_DEVICE MATCHES "^[|]? *$")
  message(FATAL_ERROR "VELORIN_PRINTER_DEVICE must name a device, a file or a |command.")
endif()

# C0 (00 to 1F), DEL (7F) and C1 (U+0080 to U+009F: C2 80 to C2 9F in UTF-8).
foreach(setting IN ITEMS VELORIN_DEDICATION VELORIN_NOTICE VELORIN_PRINTER_DEVICE)
  string(HEX "${${setting}}" hex)
  string(REGEX MATCHALL ".." bytes "${hex}")
  set(previous "")
  foreach(byte IN LISTS bytes)
    if(byte MATCHES "^[01]" OR byte STREQUAL "7f" OR (previous STREQUAL "c2" AND byte MATCHES "^[89]"))
      message(FATAL_ERROR "${setting} must not contain control characters.")
    endif()
    set(previous "${byte}")
  endforeach()
endforeach()
