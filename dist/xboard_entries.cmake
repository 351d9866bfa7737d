# Writes xboard's engine-list entries at install time, when the prefix the
# engine goes to is known: xboard starts the engine by that absolute path,
# whatever the user's PATH. Two entries: the strong style (--style=strong)
# and the classic style. Set TARVOK_GAMESDIR and TARVOK_PLUGINDIR (relative to
# the install prefix) before this script runs.
set(engine "${CMAKE_INSTALL_PREFIX}/${TARVOK_GAMESDIR}/tarvok")
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TARVOK_PLUGINDIR}")
file(MAKE_DIRECTORY "${folder}")
foreach(entry "tarvok.eng;${engine} --style=strong" "tarvok-classic.eng;${engine}")
  list(GET entry 0 name)
  list(GET entry 1 command)
  message(STATUS "Installing: ${folder}/${name}")
  file(WRITE "${folder}/${name}" "plugin spec 0.0\n${command}\nknightmate\n")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/${TARVOK_PLUGINDIR}/${name}")
endforeach()
