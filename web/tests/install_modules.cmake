# Installs the page's test modules (playwright-core) with npm ci from the
# committed package-lock.json, unless they are there already and no older
# than the lock file. cmake -DNPM=npm -DFOLDER=web -P install_modules.cmake
set(installed "${FOLDER}/node_modules/.package-lock.json")
if(EXISTS "${installed}" AND NOT "${FOLDER}/package-lock.json" IS_NEWER_THAN "${installed}")
  message(STATUS "the page's test modules are installed")
  return()
endif()
execute_process(COMMAND "${NPM}" ci --no-audit --no-fund WORKING_DIRECTORY "${FOLDER}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "npm ci failed in ${FOLDER}")
endif()
