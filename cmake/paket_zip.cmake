# The zip for Windows (the package target of the Windows build folder):
# tastwerk-VERSION-win32.zip or -win64.zip, the files side by side without a
# folder around them, made again in name order by zip_neu_packen.cmake.
set(CPACK_GENERATOR ZIP)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CPACK_PACKAGE_FILE_NAME tastwerk-${PROJECT_VERSION}-win32)
else()
  set(CPACK_PACKAGE_FILE_NAME tastwerk-${PROJECT_VERSION}-win64)
endif()
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES OFF)  # the linker strips; strip would stamp a time
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/skripte/zip_neu_packen.cmake)
