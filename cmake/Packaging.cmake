# Installation and the Debian package: the program in bin/, its manual page in
# share/man/man1/, nothing else.

include(GNUInstallDirs)

# Folders made by the installation are 755 whatever the umask of the builder.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS velorin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(velorin_man_page ${PROJECT_SOURCE_DIR}/doc/velorin.1)
if(EXISTS ${velorin_man_page})
  find_program(VELORIN_GZIP gzip)
  if(VELORIN_GZIP)
    # Compressed as Debian ships manual pages: best compression, no file name or
    # time stamp inside, so the same page always gives the same bytes.
    set(velorin_man_gz ${PROJECT_BINARY_DIR}/doc/velorin.1.gz)
    add_custom_command(
      OUTPUT ${velorin_man_gz}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
      COMMAND ${VELORIN_GZIP} -9 -n -c ${velorin_man_page} > ${velorin_man_gz}
      DEPENDS ${velorin_man_page}
      COMMENT "Compressing the manual page velorin.1"
      VERBATIM)
    add_custom_target(velorin_man_page ALL DEPENDS ${velorin_man_gz})
    install(FILES ${velorin_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${velorin_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "velorin")
set(CPACK_PACKAGE_VENDOR "Velorin developers")
set(CPACK_PACKAGE_CONTACT "Velorin developers <velorin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of at most 79 columns, as the package tools show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Velorin computes a natal horoscope from the birth data typed into a\n"
    "one-screen form: the positions of the Sun, the Moon, the lunar node and the\n"
    "planets Mercury to Pluto, the Ascendant and the Midheaven, the house cusps\n"
    "in the Placidus, Koch or equal-house system, the elements and crosses and\n"
    "the aspects. The report is shown in an 80x25 terminal and can also go to a\n"
    "line printer or a CUPS queue.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Print mode through a CUPS queue runs lp.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
# The libraries the program links decide the dependencies; without the Debian
# tool that reads them, name the ones the program links.
find_program(VELORIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VELORIN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6")
endif()

set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "/out/")

include(CPack)
