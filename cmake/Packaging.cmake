# Installation and the Debian package: the program in bin/, its manual page in
# share/man/man1/, the copyright file and the changelog in share/doc/velorin/.

include(GNUInstallDirs)

# Folders made by the installation are 755 whatever the umask of the builder.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(VELORIN_PACKAGE_MAINTAINER "The Velorin developers <velorin@velorin.invalid>" CACHE STRING
    "Maintainer of the Debian package, as Name <address>")

set(velorin_changelog ${PROJECT_SOURCE_DIR}/doc/changelog)
set(velorin_man_page ${PROJECT_SOURCE_DIR}/doc/velorin.1)
set(velorin_licence ${PROJECT_SOURCE_DIR}/LICENSE)
set(velorin_doc_dir ${PROJECT_BINARY_DIR}/doc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${velorin_changelog} ${velorin_man_page} ${velorin_licence})

# The release is the newest changelog entry: its version must be the project's,
# and its date is the date of the manual page.
file(STRINGS ${velorin_changelog} velorin_newest_entry LIMIT_COUNT 1)
string(REPLACE "." "\\." velorin_version_pattern "${PROJECT_VERSION}")
if(NOT velorin_newest_entry MATCHES "^velorin \\(${velorin_version_pattern}\\) ")
  message(FATAL_ERROR "doc/changelog begins with \"${velorin_newest_entry}\": its newest entry "
                      "must be velorin (${PROJECT_VERSION}), the version of the project.")
endif()
file(STRINGS ${velorin_changelog} velorin_signatures REGEX "^ -- ")
list(GET velorin_signatures 0 velorin_signature)
if(NOT velorin_signature MATCHES "  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "doc/changelog: the newest entry has no date: \"${velorin_signature}\"")
endif()
set(velorin_day ${CMAKE_MATCH_1})
set(velorin_year ${CMAKE_MATCH_3})
set(velorin_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND velorin_months ${CMAKE_MATCH_2} velorin_month)
math(EXPR velorin_month "${velorin_month} + 1")
string(LENGTH "${velorin_day}" velorin_day_digits)
if(velorin_day_digits EQUAL 1)
  set(velorin_day "0${velorin_day}")
endif()
if(velorin_month LESS 10)
  set(velorin_month "0${velorin_month}")
endif()
set(VELORIN_RELEASE_DATE "${velorin_year}-${velorin_month}-${velorin_day}")

# The manual page as installed: its title line carries the release date and
# the version.
file(READ ${velorin_man_page} velorin_page)
string(REGEX REPLACE "^\\.TH VELORIN 1 [^\n]*"
       ".TH VELORIN 1 ${VELORIN_RELEASE_DATE} \"Velorin ${PROJECT_VERSION}\" \"User Commands\""
       velorin_stamped_page "${velorin_page}")
if(velorin_stamped_page STREQUAL velorin_page)
  message(FATAL_ERROR "doc/velorin.1 must begin with its title line, .TH VELORIN 1")
endif()
file(WRITE ${velorin_doc_dir}/velorin.1.new "${velorin_stamped_page}")
configure_file(${velorin_doc_dir}/velorin.1.new ${velorin_doc_dir}/velorin.1 COPYONLY)

# The copyright file in the machine-readable Debian format, made from LICENSE:
# its copyright line and its permission notice.
file(READ ${velorin_licence} velorin_licence_text)
string(FIND "${velorin_licence_text}" "Permission is hereby granted" velorin_notice_start)
if(NOT velorin_licence_text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n" OR velorin_notice_start LESS 0)
  message(FATAL_ERROR "LICENSE must hold a copyright line and the MIT permission notice")
endif()
set(velorin_copyright_holder "${CMAKE_MATCH_1}")
string(SUBSTRING "${velorin_licence_text}" ${velorin_notice_start} -1 velorin_notice)
string(STRIP "${velorin_notice}" velorin_notice)
string(REPLACE "\n\n" "\n.\n" velorin_notice "${velorin_notice}")
string(REPLACE "\n" "\n " velorin_notice "${velorin_notice}")
# Its header also names what the program holds or uses of others' work, and
# under which terms.
file(WRITE ${velorin_doc_dir}/copyright.new
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: velorin\n"
     "Comment: The program holds or uses the work of others:\n"
     " .\n"
     " For the names of zones and places:\n"
     " .\n"
     " Code of the date/tz headers, compiled into the program, and its library\n"
     " (package libdate-tz3), which the program links: Copyright 2015 Howard\n"
     " Hinnant and others, under the Expat licence, whose notice is the one\n"
     " below.\n"
     " .\n"
     " The time-zone database (package tzdata): in the public domain.\n"
     " .\n"
     " The atlas library (package libgeonames0), loaded only when a place name is\n"
     " looked up and not part of this package: Copyright 2015 Canonical Ltd.,\n"
     " 2022 UBports Foundation, under the GNU General Public License version 3\n"
     " (GPL-3, /usr/share/common-licenses/GPL-3). Its places come from GeoNames\n"
     " (geonames.org) under the Creative Commons Attribution 4.0 International\n"
     " licence (CC-BY-4.0, https://creativecommons.org/licenses/by/4.0/).\n"
     "\n"
     "Files: *\n"
     "Copyright: ${velorin_copyright_holder}\n"
     "License: Expat\n"
     " ${velorin_notice}\n")
configure_file(${velorin_doc_dir}/copyright.new ${velorin_doc_dir}/copyright COPYONLY)

# Compressed as Debian ships them: best compression, no file name or time stamp
# inside, so the same text always gives the same bytes.
find_program(VELORIN_GZIP gzip REQUIRED)
function(velorin_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${VELORIN_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
velorin_gzip(${velorin_doc_dir}/velorin.1 ${velorin_doc_dir}/velorin.1.gz)
velorin_gzip(${velorin_changelog} ${velorin_doc_dir}/changelog.gz)
add_custom_target(velorin_documents ALL
                  DEPENDS ${velorin_doc_dir}/velorin.1.gz ${velorin_doc_dir}/changelog.gz)

install(TARGETS velorin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped installation also drops the compilers' version notes, as Debian's
# own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velorin\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${velorin_doc_dir}/velorin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${velorin_doc_dir}/copyright ${velorin_doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "velorin")
set(CPACK_PACKAGE_VENDOR "${velorin_copyright_holder}")
set(CPACK_PACKAGE_CONTACT "${VELORIN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of at most 79 columns, as the package tools show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Velorin computes a natal horoscope from the birth data typed into a\n"
    "one-screen form: the positions of the Sun, the Moon, the lunar node and the\n"
    "planets Mercury to Pluto, the Ascendant and the Midheaven, the house cusps\n"
    "in the Placidus, Koch or equal-house system, the elements and crosses and\n"
    "the aspects. The report is shown in an 80x25 terminal and can also go to a\n"
    "line printer or a CUPS queue.")
set(CPACK_RESOURCE_FILE_LICENSE ${velorin_licence})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Print mode through a CUPS queue runs lp.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
# The libraries the program links decide the dependencies; without the Debian
# tool that reads them, name the ones it links.
# The zone database and the atlas library are read at run time, not linked:
# no tool finds them, so they are named here too.
find_program(VELORIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VELORIN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "tzdata, libgeonames0")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libncursesw6, libtinfo6, libgcc-s1, libstdc++6, libdate-tz3, tzdata, libgeonames0")
endif()

# The source tarball: the tree at its top, without version control, build
# folders or files that running the tests leaves behind.
set(CPACK_SOURCE_GENERATOR "TGZ")
string(REPLACE "." "\\\\." velorin_source_pattern "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
    "^${velorin_source_pattern}/\\\\.git(/|$)"
    "^${velorin_source_pattern}/(build|out)[^/]*/"
    "^${velorin_source_pattern}/\\\\.cache/"
    "/__pycache__/"
    "\\\\.pyc$"
    "~$"
    "\\\\.swp$")

include(CPack)
