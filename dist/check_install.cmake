# Installs the build into a scratch prefix and checks the layout xboard, man
# and Debian expect: the engine under games/, its manual page in section 6,
# the copyright and changelog in the doc folder, and xboard's
# engine-list entries in the plugin format (the plugin header line, the command, the
# variants) beside a logo. Run as: cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(path games/tarvok share/games/plugins/xboard/tarvok.eng share/games/plugins/xboard/tarvok-classic.eng
        share/games/plugins/logos/tarvok.png)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
if(NOT EXISTS ${PREFIX}/share/man/man6/tarvok.6.gz AND NOT EXISTS ${PREFIX}/share/man/man6/tarvok.6)
  message(FATAL_ERROR "no manual page in share/man/man6")
endif()
# Debian policy: every package's doc folder holds its copyright and changelog.
if(NOT EXISTS ${PREFIX}/share/doc/tarvok/copyright)
  message(FATAL_ERROR "no copyright in share/doc/tarvok")
endif()
if(NOT EXISTS ${PREFIX}/share/doc/tarvok/changelog.gz AND NOT EXISTS ${PREFIX}/share/doc/tarvok/changelog)
  message(FATAL_ERROR "no changelog in share/doc/tarvok")
endif()
# Two entries, the strong style and the classic one, each starting the
# engine by its absolute path, so that xboard finds it whatever its PATH.
file(STRINGS ${PREFIX}/share/games/plugins/xboard/tarvok.eng entry)
if(NOT entry STREQUAL "plugin spec 0.0;${PREFIX}/games/tarvok --style=strong;knightmate")
  message(FATAL_ERROR "the engine-list entry of the strong style reads: ${entry}")
endif()
file(STRINGS ${PREFIX}/share/games/plugins/xboard/tarvok-classic.eng entry)
if(NOT entry STREQUAL "plugin spec 0.0;${PREFIX}/games/tarvok;knightmate")
  message(FATAL_ERROR "the engine-list entry of the classic style reads: ${entry}")
endif()
execute_process(COMMAND ${PREFIX}/games/tarvok --version RESULT_VARIABLE status OUTPUT_VARIABLE version)
if(NOT status EQUAL 0 OR NOT version MATCHES "^Tarvok KM [0-9]")
  message(FATAL_ERROR "the installed engine's --version: ${status} ${version}")
endif()
file(REMOVE_RECURSE ${PREFIX})
