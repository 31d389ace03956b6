# The Debian copyright file, in Debian's machine-readable format, around the
# licence text: build folder/copyright.
file(READ LICENSE lizenz)
string(REGEX REPLACE "\n$" "" lizenz "${lizenz}")
string(REGEX REPLACE "^Copyright \\(c\\) " "" inhaber "${TASTWERK_COPYRIGHT}")
string(REGEX REPLACE "\n\n" "\n.\n" lizenz "${lizenz}")
string(REPLACE "\n" "\n " lizenz " ${lizenz}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: tastwerk\n"
  "Source: ${TASTWERK_HOMEPAGE}\n\n"
  "Files: *\n"
  "Copyright: ${inhaber}\n"
  "License: Expat\n"
  "${lizenz}\n")
