# Layers kept by the build: platform/ <- shared/ <- talven/, ruvak/, setup/.
# Each layer is its own library whose include path holds only what it may
# include (a directory of symbolic links into the source tree, never the
# source root) and whose link line holds only the layers below it, so that a
# wrong include does not compile. Above platform/, a check target per layer
# fails the build on a system header or call that only platform/ may use.

# Gives target an include directory with only the named files or
# directories of the source tree in it.
function(talven_include_only target scope)
  set(view ${CMAKE_BINARY_DIR}/include/${target})
  if(scope STREQUAL "PRIVATE")
    set(view ${view}-private)
  endif()
  set(wanted "")
  foreach(entry ${ARGN})
    list(APPEND wanted ${view}/${entry})
    get_filename_component(parent ${view}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${view}/${entry})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${entry} ${view}/${entry} SYMBOLIC)
    endif()
  endforeach()
  # Links left from an earlier configuration would widen the view.
  file(GLOB old LIST_DIRECTORIES true ${view}/* ${view}/*/*)
  foreach(link ${old})
    if(IS_SYMLINK ${link} AND NOT link IN_LIST wanted)
      file(REMOVE ${link})
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${view})
endfunction()

# Adds target_layer_check for a layer library above platform/: its headers
# and sources are scanned for platform-only headers, its archive for calls.
function(talven_layer_check target dir)
  set(script ${CMAKE_SOURCE_DIR}/cmake/check_layer.cmake)
  set(list ${CMAKE_SOURCE_DIR}/cmake/platform_only.cmake)
  set(stamps ${CMAKE_BINARY_DIR}/layer_checks)
  # Ninja makes the directories of outputs itself; Make does not.
  file(MAKE_DIRECTORY ${stamps})
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp
       ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  add_custom_command(
    OUTPUT ${stamps}/${target}.headers
    COMMAND ${CMAKE_COMMAND} -DLAYER_DIR=${CMAKE_SOURCE_DIR}/${dir}
            -DSTAMP=${stamps}/${target}.headers -P ${script}
    DEPENDS ${files} ${script} ${list}
    COMMENT "Checking the includes of ${dir}/" VERBATIM)
  add_custom_command(
    OUTPUT ${stamps}/${target}.calls
    COMMAND ${CMAKE_COMMAND} -DARCHIVE=$<TARGET_FILE:${target}>
            -DNM=${CMAKE_NM} -DSTAMP=${stamps}/${target}.calls -P ${script}
    DEPENDS ${target} ${script} ${list}
    COMMENT "Checking the calls of ${dir}/" VERBATIM)
  add_custom_target(${target}_layer_check ALL DEPENDS
                    ${stamps}/${target}.headers ${stamps}/${target}.calls)
endfunction()
