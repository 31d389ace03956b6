# The compiler warnings, stated once: the program, the test programs and the
# fuzz target (tests/fuzz, a project of its own) all take them from
# tastwerk_warnungen().
#
# TASTWERK_WERROR makes every warning an error. CI turns it on for all its
# builds through the environment (.ci/run exports TASTWERK_WERROR=ON), so it
# reaches the builds whose command lines CI runs as the README gives them;
# like CXXFLAGS, the environment is read only when a build folder is first
# configured. A user's build leaves it off: a newer compiler's new warning
# shows, but does not stop the build. It is not CMake's own
# CMAKE_COMPILE_WARNING_AS_ERROR, which needs CMake 3.24, while 3.21 builds
# the rest.
if(DEFINED ENV{TASTWERK_WERROR})
  set(tastwerk_werror_vorgabe "$ENV{TASTWERK_WERROR}")
else()
  set(tastwerk_werror_vorgabe OFF)
endif()
option(TASTWERK_WERROR "Compiler warnings fail the build (as in CI)" ${tastwerk_werror_vorgabe})

set(TASTWERK_WARNUNGEN -Wall -Wextra -Wpedantic)
if(TASTWERK_WERROR)
  list(APPEND TASTWERK_WARNUNGEN -Werror)
endif()

# The warnings for one target's C++ sources (not its Windows resource file).
function(tastwerk_warnungen ziel)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${ziel} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${TASTWERK_WARNUNGEN}>")
  endif()
endfunction()
