# The Linux program, hardened as Debian builds its packages: position
# independent code, stack protector and stack clash protection, checked
# string and memory functions, and a read-only relocation table bound at
# start. Included for Linux builds only; cmake/windows.cmake says why the
# Windows program goes without.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fstack-protector-strong)
  check_cxx_compiler_flag(-fstack-clash-protection TASTWERK_STACK_CLASH)
  if(TASTWERK_STACK_CLASH)
    add_compile_options(-fstack-clash-protection)
  endif()
  # The checked functions need optimisation; a debug build would only warn.
  # Flags that already set it (dpkg-buildflags) are left alone.
  if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
