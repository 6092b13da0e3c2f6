# CPack runs this between installing into its staging folder and building the .deb:
# Debian wants manual pages and the changelog compressed with gzip -9n, while a plain
# `cmake --install` leaves them as they are.
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB pages "${root}/share/man/man?/*")
list(FILTER pages EXCLUDE REGEX "\\.gz$")
foreach(file IN LISTS pages ITEMS "${root}/share/doc/quorvane/changelog")
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
endforeach()
