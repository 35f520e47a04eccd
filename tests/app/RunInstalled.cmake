cmake_minimum_required(VERSION 3.25)
# The game plays its real scenes wherever it was built or installed:
#   1. `cmake --install` of the build into a prefix of its own puts the program,
#      its assets, a desktop entry and an icon in the usual places, and the
#      installed program plays from there;
#   2. the program copied to a folder outside the source tree (a build folder
#      anywhere) still finds the source tree's assets, which the build recorded.
#   BUILD    the build folder
#   EXE      the built program
#   WORK     a scratch folder, emptied first
#   SCRIPT   console commands that pass only on the real scenes
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(play exe where)
  execute_process(COMMAND ${exe} --headless --strict --prefs ${WORK}/prefs-${where}.json
                          --script ${SCRIPT}
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${where}: ${exe} ended with ${status}\n--- stdout\n${out}\n--- stderr\n${err}")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status})\n${out}\n${err}")
endif()
foreach(f bin/ironhorse share/ironhorse/assets/scenes/Boot.json
          share/ironhorse/assets/scenes/MainMenu.json share/applications/ironhorse.desktop
          share/icons/hicolor/scalable/apps/ironhorse.svg)
  if(NOT EXISTS ${WORK}/prefix/${f})
    message(FATAL_ERROR "cmake --install did not install ${f}\n${out}")
  endif()
endforeach()
file(READ ${WORK}/prefix/share/applications/ironhorse.desktop entry)
if(NOT entry MATCHES "Exec=ironhorse" OR NOT entry MATCHES "Icon=ironhorse")
  message(FATAL_ERROR "the desktop entry does not start the game with its icon:\n${entry}")
endif()
play(${WORK}/prefix/bin/ironhorse installed)

# Outside the source tree: the system's temporary folder.
if(DEFINED ENV{TMPDIR})
  set(tmp $ENV{TMPDIR})
else()
  set(tmp /tmp)
endif()
string(RANDOM LENGTH 8 tag)
set(outside ${tmp}/ironhorse-outside-${tag})
file(MAKE_DIRECTORY ${outside})
file(COPY ${EXE} DESTINATION ${outside})
play(${outside}/ironhorse outside)
file(REMOVE_RECURSE ${outside})
