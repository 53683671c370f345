# Run by cpack before it builds the package: the package must link the
# system's shared libraries.
if(NOT CPACK_TALVEN_SYSTEM_LIBS)
  message(FATAL_ERROR "this build links libraries statically; build the "
                      "package with scripts/build_deb.sh (TALVEN_SYSTEM_LIBS=ON)")
endif()
