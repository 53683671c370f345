# The Debian package: everything the install() rules put in place, built by
# scripts/build_deb.sh (cpack -G DEB in a build with TALVEN_SYSTEM_LIBS=ON,
# so that the programs link the system's shared libraries).
set(TALVEN_PACKAGE_MAINTAINER "talven developers <root@localhost>" CACHE STRING
    "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "menu shell, sign-on and usage reports for a shared text terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "talven is a framed 80x25 menu shell with sign-on, menus filtered by \
access numbers and a usage log; ruvak reports the usage log; talven-setup \
writes the configuration files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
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
include(CPack)
