# Installing Quorvane (`cmake --install build --prefix P`) and its Debian package
# (`make package`): the two programs, the example arm, the README and docs/, manual
# pages made from man/*.scd by scdoc, and bash completion for quorvane-model.
include(GNUInstallDirs)

# Where the pages say the example and the documents are, for the prefix configured.
set(QUORVANE_EXAMPLES_DIR ${CMAKE_INSTALL_FULL_DATADIR}/quorvane/examples)
set(QUORVANE_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})

find_program(SCDOC scdoc REQUIRED)
set(quorvane_manual_pages quorvane.1 quorvane-model.1 quorvane-model.5)
set(quorvane_manual_page_files)
foreach(page IN LISTS quorvane_manual_pages)
  set(roff ${PROJECT_BINARY_DIR}/man/${page})
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.scd ${roff}.scd @ONLY)
  add_custom_command(OUTPUT ${roff}
    COMMAND ${CMAKE_COMMAND} -DSCDOC=${SCDOC} -DINPUT=${roff}.scd -DOUTPUT=${roff}
            -P ${CMAKE_CURRENT_LIST_DIR}/scdoc.cmake
    DEPENDS ${roff}.scd ${CMAKE_CURRENT_LIST_DIR}/scdoc.cmake
    COMMENT "Making manual page ${page}"
    VERBATIM)
  list(APPEND quorvane_manual_page_files ${roff})
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${roff} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${quorvane_manual_page_files})

install(TARGETS quorvane quorvane-model RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/robot.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvane/examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
              ${CMAKE_CURRENT_LIST_DIR}/copyright
              ${CMAKE_CURRENT_LIST_DIR}/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quorvane-model.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quorvane-model)

# The package's changelog must open with an entry for this version.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog quorvane_changelog_top LIMIT_COUNT 1)
if(NOT quorvane_changelog_top MATCHES "^quorvane \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not open with an entry for version ${PROJECT_VERSION}: "
                      "add one for it above '${quorvane_changelog_top}'")
endif()

# The Debian package, build/quorvane_VERSION_ARCH.deb. Its Depends come from
# dpkg-shlibdeps: the runtime libraries the two programs link, nothing else.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvane maintainers <maintainers@users.noreply.c-seed-51719a15.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive viewer for a three-link robot arm")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quorvane reads a polyhedral model of a robot arm, a base and two links
described by winged-edge face, edge and vertex records, and draws it in
an OpenGL window lit by two fixed lights. The keyboard and the mouse turn
the base and swing the two links ten degrees at a time, showing how a
chain of joint transforms carries each link.

The package also holds quorvane-model, a command-line tool for authors of
models: it checks a model file and lists every problem with its line,
exports it as Wavefront OBJ, renders a pose to a PNG picture without a
display, and imports meshes from modelling tools (OBJ, STL, PLY, glTF).
An example arm, manual pages and bash completion are included.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_for_package.cmake)
include(CPack)
