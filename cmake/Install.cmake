# Installing Quillmark: the two programs, the desktop entry, the icon, the
# AppStream metadata, the manual pages and the documents a Debian package
# carries; then the Debian package made from that same install (cpack -G DEB).
#
#   cmake --install build --prefix /usr/local
#   cpack --config build/CPackConfig.cmake -B build   (scripts/package.sh)
#       -> build/quillmark_<version>_amd64.deb
if(QM_CORE_ONLY)
  return()
endif()
include(GNUInstallDirs)

# The program's one reverse-DNS id: the GtkApplication id (src/app/main.cpp)
# and the name of the desktop entry, the icon and the AppStream file, so that
# desktops match the running window to its entry.
set(QM_APP_ID org.quillmark.Quillmark)
set(QM_MAINTAINER "Quillmark developers <developers@quillmark.org>")
set(QM_DATA ${CMAKE_SOURCE_DIR}/data)
set(QM_GEN ${CMAKE_BINARY_DIR}/data)

# The release's date is the date of the commit being built, so that building
# the same source again gives the same files; SOURCE_DATE_EPOCH, when the
# caller sets it, wins, and without git it is today.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(QM_RELEASE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE QM_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT QM_RELEASE_EPOCH MATCHES "^[0-9]+$")
    string(TIMESTAMP QM_RELEASE_EPOCH "%s" UTC)
  endif()
endif()
# string(TIMESTAMP) formats the time in SOURCE_DATE_EPOCH when it is set.
set(_qm_sde_was "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${QM_RELEASE_EPOCH})
string(TIMESTAMP QM_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP QM_RELEASE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(_qm_sde_was STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
endif()

configure_file(${QM_DATA}/${QM_APP_ID}.metainfo.xml.in ${QM_GEN}/${QM_APP_ID}.metainfo.xml @ONLY)
configure_file(${QM_DATA}/quillmark.1.in ${QM_GEN}/quillmark.1 @ONLY)
configure_file(${QM_DATA}/changelog.in ${QM_GEN}/changelog @ONLY)

# ---------------------------------------------------------------- manual pages and changelog
# quillmark-batch(1) is made from the program's own --help and --version, so
# the page always says what the program does.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${QM_GEN}/quillmark-batch.1
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QM_RELEASE_EPOCH} LC_ALL=C.UTF-8
          ${HELP2MAN} --no-info --no-discard-stderr
          --name "run Quillmark's label jobs without a window"
          --include ${QM_DATA}/quillmark-batch.h2m
          --output ${QM_GEN}/quillmark-batch.1 $<TARGET_FILE:quillmark-batch>
  DEPENDS quillmark-batch ${QM_DATA}/quillmark-batch.h2m
  COMMENT "Writing the manual page of quillmark-batch from its --help" VERBATIM)
set(QM_GZIPPED "")
foreach(f quillmark.1 quillmark-batch.1 changelog)
  # -n: no name or time stamp inside, so the same page gives the same bytes
  add_custom_command(OUTPUT ${QM_GEN}/${f}.gz
    COMMAND ${GZIP} -9nkf ${QM_GEN}/${f}
    DEPENDS ${QM_GEN}/${f}
    COMMENT "Compressing ${f}" VERBATIM)
  list(APPEND QM_GZIPPED ${QM_GEN}/${f}.gz)
endforeach()
add_custom_target(qm_install_data ALL DEPENDS ${QM_GZIPPED})

# ---------------------------------------------------------------- what is installed
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS quillmark quillmark-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QM_DATA}/${QM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QM_DATA}/${QM_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${QM_APP_ID}.xml)
install(FILES ${QM_DATA}/${QM_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${QM_GEN}/${QM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QM_GEN}/quillmark.1.gz ${QM_GEN}/quillmark-batch.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QM_DATA}/copyright ${QM_GEN}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillmark)

# ---------------------------------------------------------------- the Debian package
# Dependencies on shared libraries come from dpkg-shlibdeps; the rest are
# what the program needs at run time without linking to it: the labels' face,
# 7-Zip for the updater, and CUPS, which the program may load at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillmark developers")
set(CPACK_PACKAGE_CONTACT "${QM_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "labels for telecom site equipment on Brother tape printers")
set(CPACK_PACKAGE_DESCRIPTION
"Quillmark prints the labels that telecom field technicians stick on site
equipment: fibre cables in 3M drawers, patch tails, IFC cables, equipment
shelves, Krone and Quante block strips for 2 Mbps circuits, tie cables,
Martis subscriber ties, cable flags and free text.

Tape labels are 9 mm or 12 mm high and exactly as long as their text; each
is printed through CUPS on a Brother tape printer. Block strips are laid out
on A4 pages. quillmark-batch runs the same label jobs without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-urw-base35, p7zip-full, libcups2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, printer-driver-ptouch")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
