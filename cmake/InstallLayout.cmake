# Where an install puts things, and the relative paths the installed programs use to find
# them, so that an installed tree works from any folder it is unpacked into.

# Libraries go to the multiarch folder under any prefix (Debian's loader searches
# /usr/local/lib/<arch> as well as /usr/lib/<arch>).
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND CMAKE_LIBRARY_ARCHITECTURE)
  set(CMAKE_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}" CACHE PATH "Object code libraries (lib)")
endif()
include(GNUInstallDirs)

# The programs' private files (the SNMP library file the wrapper copies from).
set(SNMPWEX_INSTALL_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/snmpwex")

# Installed programs reach the wrapper library through a run path relative to themselves.
file(RELATIVE_PATH SNMPWEX_BIN_TO_LIBDIR "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
set(SNMPWEX_PROGRAM_INSTALL_RPATH "$ORIGIN/${SNMPWEX_BIN_TO_LIBDIR}")

# ... and the SNMP library file through a path relative to their own folder.
file(RELATIVE_PATH SNMPWEX_BIN_TO_SNMP_LIBRARY "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBDIR}/snmpwex/halvernsnmp.so")

# ... and the program's own MIB files (the standard names) through a path relative to them.
set(SNMPWEX_INSTALL_MIB_DIR "${CMAKE_INSTALL_DATADIR}/snmpwex/mibs")
file(RELATIVE_PATH SNMPWEX_BIN_TO_MIB_FOLDER "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_PREFIX}/${SNMPWEX_INSTALL_MIB_DIR}")

# A program's run path is the installed one in the build tree too, and the build tree holds a
# link to the wrapper library where that path leads. Left to itself, CMake would link build-tree
# programs with the build folder in their run path, padded with empty entries so that the
# install can overwrite it in place; the loader reads an empty entry as the current folder, so
# such a program would load libraries planted in whatever folder it is started from.
function(snmpwex_program_run_path target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${SNMPWEX_PROGRAM_INSTALL_RPATH}"
                                             BUILD_WITH_INSTALL_RPATH ON)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory
            "$<TARGET_FILE_DIR:${target}>/${SNMPWEX_BIN_TO_LIBDIR}"
    COMMAND ${CMAKE_COMMAND} -E create_symlink "$<TARGET_SONAME_FILE:HalvernSNMPWrapper>"
            "$<TARGET_FILE_DIR:${target}>/${SNMPWEX_BIN_TO_LIBDIR}/$<TARGET_SONAME_FILE_NAME:HalvernSNMPWrapper>"
    VERBATIM)
endfunction()
