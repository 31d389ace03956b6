# Makes LIESMICH.txt for the Windows zip from README.md, so that the two
# never tell different things: the README's opening and the sections a
# Windows user needs, as plain text with Windows line ends. Headings are
# underlined, tables set in padded columns, and words in backticks (the
# answer keys, file names, commands) stand in double quotes.
# Two kinds of passage, in lines of their own, serve one reader each: what
# stands between "<!-- LIESMICH" and "-->" is an HTML comment, which the
# README's readers never see, and is taken over here as text; what stands
# between "<!-- README -->" and "<!-- /README -->" is left out here.
#   cmake -DEIN=README.md -DAUS=LIESMICH.txt -P liesmich.cmake

# The sections taken over; everything else (building, tests, packages for
# Linux) stays in the README.
set(kapitel "Bedienung" "Windows: das Zip-Archiv" "Lizenz")

file(READ "${EIN}" text)
# CMake lists are split at semicolons: the text's own ones are kept aside as
# one control byte, and so are the cell borders of a table row.
string(ASCII 1 semikolon)
string(ASCII 2 zelle)
string(REPLACE ";" "${semikolon}" text "${text}")
string(REPLACE "`" "\"" text "${text}")
string(REGEX REPLACE "\n$" "" text "${text}")
string(REPLACE "\n" ";" zeilen "${text}")

set(aus "")
set(tabelle "")

# A line, and below it a line of the given character as long as the line.
function(unterstrichen zeile zeichen)
  string(LENGTH "${zeile}" laenge)
  string(REPEAT "${zeichen}" ${laenge} strich)
  set(aus "${aus}${zeile}\n${strich}\n" PARENT_SCOPE)
endfunction()

# The rows collected in `tabelle`, each column as wide as its widest cell,
# indented like a code block, with a rule under the header row.
function(tabelle_setzen)
  set(breiten "")
  foreach(zeile IN LISTS tabelle)
    string(REPLACE "${zelle}" ";" zellen "${zeile}")
    set(i 0)
    foreach(z IN LISTS zellen)
      string(LENGTH "${z}" laenge)
      list(LENGTH breiten bekannt)
      if(i LESS bekannt)
        list(GET breiten ${i} b)
        if(laenge GREATER b)
          list(REMOVE_AT breiten ${i})
          list(INSERT breiten ${i} ${laenge})
        endif()
      else()
        list(APPEND breiten ${laenge})
      endif()
      math(EXPR i "${i} + 1")
    endforeach()
  endforeach()
  set(erste TRUE)
  foreach(zeile IN LISTS tabelle)
    string(REPLACE "${zelle}" ";" zellen "${zeile}")
    set(text "    ")
    set(i 0)
    foreach(z IN LISTS zellen)
      list(GET breiten ${i} b)
      string(LENGTH "${z}" laenge)
      math(EXPR luecke "${b} - ${laenge} + 2")
      string(REPEAT " " ${luecke} fuell)
      set(text "${text}${z}${fuell}")
      math(EXPR i "${i} + 1")
    endforeach()
    string(REGEX REPLACE " +$" "" text "${text}")
    set(aus "${aus}${text}\n")
    if(erste)
      string(LENGTH "${text}" laenge)
      math(EXPR laenge "${laenge} - 4")
      string(REPEAT "-" ${laenge} strich)
      set(aus "${aus}    ${strich}\n")
      set(erste FALSE)
    endif()
  endforeach()
  set(aus "${aus}" PARENT_SCOPE)
endfunction()

set(behalten TRUE)  # the opening, before the first section
set(nur_readme FALSE)
foreach(zeile IN LISTS zeilen)
  if(zeile STREQUAL "<!-- README -->")
    set(nur_readme TRUE)
    continue()
  elseif(zeile STREQUAL "<!-- /README -->")
    set(nur_readme FALSE)
    continue()
  elseif(zeile STREQUAL "<!-- LIESMICH" OR zeile STREQUAL "-->" OR nur_readme)
    continue()
  endif()
  if(zeile MATCHES "^## (.*)")
    list(FIND kapitel "${CMAKE_MATCH_1}" nr)
    if(nr LESS 0)
      set(behalten FALSE)
    else()
      set(behalten TRUE)
    endif()
  endif()
  if(NOT behalten)
    continue()
  endif()
  if(zeile MATCHES "^\\|")
    if(NOT zeile MATCHES "^[-|: ]+$")  # the rule under the header row
      string(REGEX REPLACE "^\\| *(.*[^ ]) *\\|$" "\\1" zeile "${zeile}")
      string(REGEX REPLACE " *\\| *" "${zelle}" zeile "${zeile}")
      list(APPEND tabelle "${zeile}")
    endif()
    continue()
  endif()
  if(tabelle)
    tabelle_setzen()
    set(tabelle "")
  endif()
  if(zeile MATCHES "^# (.*)")
    unterstrichen("${CMAKE_MATCH_1}" "=")
  elseif(zeile MATCHES "^## (.*)")
    unterstrichen("${CMAKE_MATCH_1}" "-")
  else()
    set(aus "${aus}${zeile}\n")
  endif()
endforeach()
if(tabelle)
  tabelle_setzen()
endif()

string(REPLACE "${semikolon}" ";" aus "${aus}")
string(REPLACE "\n" "\r\n" aus "${aus}")
file(WRITE "${AUS}" "${aus}")
