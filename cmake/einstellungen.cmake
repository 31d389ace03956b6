# Settings fixed at build time, in one place: the web address of the
# closing lines, the copyright line and the version, which the packages and
# the Windows version resource repeat. Makes einstellungen.h.

# The author's homepage, printed in the closing lines. Only the characters of
# a web address are let through, so the value can neither break the
# generated header nor carry blanks or control bytes.
set(TASTWERK_HOMEPAGE "https://www.example.org/tastwerk/" CACHE STRING
    "Web address printed in the closing lines (http:// or https://)")
if(NOT TASTWERK_HOMEPAGE MATCHES "^https?://[A-Za-z0-9._~:/?#@!$&'()*+,;=%-]+$")
  message(FATAL_ERROR
    "TASTWERK_HOMEPAGE must be a web address (http:// or https://, no blanks): '${TASTWERK_HOMEPAGE}'")
endif()
configure_file(src/einstellungen.h.in einstellungen.h @ONLY)

# The copyright line, from the licence: the Windows version resource and
# the Debian copyright file name it.
file(STRINGS LICENSE TASTWERK_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE paket/changelog)

# The Debian changelog's newest entry must be this version.
file(STRINGS paket/changelog neueste LIMIT_COUNT 1)
if(NOT neueste MATCHES "^tastwerk \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "paket/changelog does not begin with version ${PROJECT_VERSION}: ${neueste}")
endif()
