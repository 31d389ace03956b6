# Run by cpack after it has made the zip: the zip made again with its
# entries in name order. cpack takes them in the order the file system lists
# the staging folder, which differs between file systems; the times come
# from SOURCE_DATE_EPOCH, which paketzeit.cmake has set.
file(GLOB namen RELATIVE ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT namen)
foreach(paket IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE ${paket})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${paket} --format=zip -- ${namen}
                  WORKING_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
