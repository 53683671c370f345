# The Debian package: everything the install() rules put in place, built by
# scripts/build_deb.sh (cpack -G DEB in a build with TALVEN_SYSTEM_LIBS=ON,
# so that the programs link the system's shared libraries, compiled with
# the flags of dpkg-buildflags).
set(TALVEN_PACKAGE_MAINTAINER
    "talven maintainers <maintainers@talven.invalid>" CACHE STRING
    "Maintainer named in the Debian package and its changelog: Name <address>")
# A build directory configured before the default had an address Debian
# accepts still holds the old one; it takes the new default.
if(TALVEN_PACKAGE_MAINTAINER STREQUAL "talven developers <root@localhost>")
  set_property(CACHE TALVEN_PACKAGE_MAINTAINER
               PROPERTY VALUE "talven maintainers <maintainers@talven.invalid>")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "menu shell, sign-on and usage reports for a shared text terminal")
# Lines of at most 80 characters, as Debian wants them (cpack puts the
# summary first).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "talven is a framed 80x25 menu shell for a computer that several people
share: sign-on by name and password, a main menu and sub-menus filtered by
each user's access number, programs run from the entries, leaving to the
prompt and coming back signed on, and a usage log of who ran what, when.
ruvak selects usage records by user and date, sorts them and writes
paginated reports to the screen, a file or a print queue. talven-setup
builds an installation from one configuration file and exports the usage
log as CSV. talven-login makes the menu shell the login of an account.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TALVEN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(TALVEN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TALVEN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6, libtomlplusplus3")
endif()
# Reports to a print queue run lp; the demonstration's viewer runs less.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "less")
# A package of statically linked programs is refused.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/packaging_check.cmake)
set(CPACK_TALVEN_SYSTEM_LIBS ${TALVEN_SYSTEM_LIBS})

if(TALVEN_SYSTEM_LIBS)
  set(deb ${CMAKE_BINARY_DIR}/deb)
  set(TALVEN_LOGIN_PATH ${CMAKE_INSTALL_FULL_BINDIR}/talven-login)
  # talven-login is a login shell the system accepts while the package is
  # installed (add-shell, remove-shell); its settings file is a conffile,
  # so that dpkg keeps what the administrator wrote there.
  foreach(script postinst postrm conffiles)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/${script}.in ${deb}/${script} @ONLY)
  endforeach()
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${deb}/postinst ${deb}/postrm ${deb}/conffiles)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  get_filename_component(conf_dir ${TALVEN_LOGIN_CONF} DIRECTORY)
  install(FILES ${CMAKE_BINARY_DIR}/install/talven-login.conf DESTINATION ${conf_dir})

  # The copyright file and the changelog every Debian package carries.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/changelog.in ${deb}/changelog @ONLY)
  add_custom_command(
    OUTPUT ${deb}/changelog.gz
    COMMAND sh -c "\"$1\" -9nc \"$2\" >\"$3\"" sh ${TALVEN_GZIP} ${deb}/changelog
            ${deb}/changelog.gz
    DEPENDS ${deb}/changelog VERBATIM)
  add_custom_target(deb_changelog ALL DEPENDS ${deb}/changelog.gz)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/deb/copyright ${deb}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # Stripped as Debian strips: no symbols, and no compiler notes.
  set(CPACK_STRIP_FILES OFF)
  foreach(exe ${programs})
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                  --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${exe}\"
                  COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()
include(CPack)
