# Language standard, warnings and sanitizers for every target of the project: each target
# links snmpwex_common instead of setting flags of its own.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

option(SNMPWEX_WERROR "Treat compiler warnings as errors" OFF)
set(SNMPWEX_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, 'address,undefined' or 'thread'")

add_library(snmpwex_common INTERFACE)
# -Wsign-conversion is left off: in this tree it flags only int indices known to be in range
# and one deliberate char-to-byte loop, and a cast at each would hide more than it shows.
# clang's -Wconversion takes -Wsign-conversion in; the fuzz build (clang) leaves it off too.
target_compile_options(snmpwex_common INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                       "$<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast;-Wnon-virtual-dtor>"
                       "$<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>")
if(SNMPWEX_WERROR)
  target_compile_options(snmpwex_common INTERFACE -Werror)
endif()
# The fuzz build (fuzz/): every library carries the fuzzer's coverage hooks and the address and
# undefined-behaviour sanitizers; only the fuzz executables link the fuzzer's main.
option(SNMPWEX_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)
if(SNMPWEX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SNMPWEX_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  if(SNMPWEX_SANITIZE)
    message(FATAL_ERROR "SNMPWEX_FUZZ brings its own sanitizers: leave SNMPWEX_SANITIZE empty")
  endif()
  target_compile_options(snmpwex_common INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                  -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(snmpwex_common INTERFACE -fsanitize=address,undefined)
endif()
if(SNMPWEX_SANITIZE)
  target_compile_options(snmpwex_common INTERFACE -fsanitize=${SNMPWEX_SANITIZE} -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=all)
  target_link_options(snmpwex_common INTERFACE -fsanitize=${SNMPWEX_SANITIZE})
endif()

# Adds a GoogleTest executable and registers its tests with CTest.
#   snmpwex_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [LAUNCHER command ...]
#                    [PREFIX text] [TSAN] [SNMP_LIBRARY] [NEEDS_CLI])
# LABELS: "unit" (no outside process), "agent" (starts the real snmpd), "keyring" (starts a
# private secret service), "slow".
# LAUNCHER: a command that runs the test executable (given as its last arguments), for tests
# that need a prepared environment; test discovery goes through it too.
# PREFIX: put before every registered test name (one source built for several environments).
# TSAN marks tests that the ThreadSanitizer build runs; in that build only they are added.
# SNMP_LIBRARY: the test loads Net-SNMP through the wrapper, which looks for halvernsnmp.so
# beside the binary (snmpwex_place_snmp_library in wrapper/).
# NEEDS_CLI: the test runs snmpwex-cli, whose path it gets as SNMPWEX_CLI_PATH; building the
# test builds the program.
function(snmpwex_add_test)
  cmake_parse_arguments(T "TSAN;SNMP_LIBRARY;NEEDS_CLI" "NAME;TIMEOUT;PREFIX"
                        "SOURCES;LIBS;LABELS;LAUNCHER" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # In the ThreadSanitizer build other tests still exist as targets (callers may add
  # libraries to them) but are neither built by default nor registered.
  set(exclude "")
  if(SNMPWEX_SANITIZE STREQUAL "thread" AND NOT T_TSAN)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_executable(${T_NAME} ${exclude} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main snmpwex_common)
  # Before the early return below: a test the ThreadSanitizer build leaves out can still be
  # built there by name, and then it needs these as much as anywhere.
  if(T_SNMP_LIBRARY)
    snmpwex_place_snmp_library(${T_NAME})
  endif()
  if(T_NEEDS_CLI)
    target_compile_definitions(${T_NAME} PRIVATE SNMPWEX_CLI_PATH="$<TARGET_FILE:snmpwex-cli>")
    add_dependencies(${T_NAME} snmpwex-cli)
  endif()
  if(exclude)
    return()
  endif()
  if(T_LAUNCHER)
    # GoogleTest's discovery runs the executable and every test through this property.
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${T_LAUNCHER}")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
                       TEST_PREFIX "${T_PREFIX}" PROPERTIES TIMEOUT ${T_TIMEOUT})
  # Labels are set after discovery: passed through PROPERTIES, a list of several labels
  # reaches set_tests_properties split, and every label after the first is lost.
  set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake")
  file(WRITE "${labels_file}"
       "if(DEFINED ${T_NAME}_TESTS)\n"
       "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
  if(T_TSAN)
    set_property(GLOBAL APPEND PROPERTY SNMPWEX_TSAN_TESTS ${T_NAME})
  endif()
endfunction()
