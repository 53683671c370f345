# libFuzzer targets for the readers of outside bytes (tests/fuzz), built with
# clang when TALVEN_FUZZ is ON. Every target of the tree is then compiled
# with coverage, AddressSanitizer and UndefinedBehaviorSanitizer, so the
# whole tree still links; scripts/run_fuzzers.sh builds only the fuzzers.
option(TALVEN_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(NOT TALVEN_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TALVEN_FUZZ needs clang++ (CMAKE_CXX_COMPILER=clang++)")
endif()

set(talven_fuzz_compile_flags -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
set(talven_fuzz_link_flags -fsanitize=address,undefined)

# The targets already defined (the libraries, programs and tests) get the
# instrumentation; their executables link the sanitizer runtimes.
function(talven_fuzz_instrument dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
      target_compile_options(${t} PRIVATE ${talven_fuzz_compile_flags})
    endif()
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${t} PRIVATE ${talven_fuzz_link_flags})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    talven_fuzz_instrument(${d})
  endforeach()
endfunction()
talven_fuzz_instrument(${CMAKE_SOURCE_DIR})

# One target per reader: tests/fuzz/fuzz_NAME.cpp becomes fuzz_NAME.
set(talven_fuzzers settings main_menu sub_menu user_file usage_log
    printer_info logo hand_over linux_path system_log config term_output)
set(talven_fuzz_targets "")
foreach(name ${talven_fuzzers})
  set(t fuzz_${name})
  add_executable(${t} ${CMAKE_SOURCE_DIR}/tests/fuzz/${t}.cpp
                 ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_support.cpp)
  target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${t} PRIVATE shared platform_script)
  target_compile_options(${t} PRIVATE ${talven_fuzz_compile_flags})
  target_link_options(${t} PRIVATE -fsanitize=fuzzer,address,undefined)
  talven_warnings(${t})
  list(APPEND talven_fuzz_targets ${t})
  # Replays the seed corpus (and any reproducer kept there) once.
  add_test(NAME fuzz.${name}
           COMMAND ${t} -runs=0 ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${t})
endforeach()
target_link_libraries(fuzz_printer_info PRIVATE ruvak_logic)
target_link_libraries(fuzz_system_log PRIVATE setup_logic)
target_link_libraries(fuzz_config PRIVATE setup_logic)
target_link_libraries(fuzz_term_output PRIVATE platform_term)

# Writes the seed corpus of tests/fuzz/corpus from the shared writers.
add_executable(fuzz_make_corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/make_corpus.cpp)
target_include_directories(fuzz_make_corpus PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(fuzz_make_corpus PRIVATE ruvak_logic shared platform_script)
target_compile_options(fuzz_make_corpus PRIVATE ${talven_fuzz_compile_flags})
target_link_options(fuzz_make_corpus PRIVATE ${talven_fuzz_link_flags})
talven_warnings(fuzz_make_corpus)

add_custom_target(fuzzers DEPENDS ${talven_fuzz_targets})
