# cmake -DLUPDATE=... -DPROJECT_IN=... -DPROJECT_SCRIPT=... -DOPTIONS=... -DTS_DIR=... -DWORK_DIR=...
#   -P CheckTranslations.cmake
# Runs lupdate over the sources into copies of the shipped .ts files (keeping what vanished, so
# that it shows) and fails if a copy changes or the French one is unfinished anywhere.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -DIN_FILE=${PROJECT_IN} -DOUT_FILE=${WORK_DIR}/project.json
                        -P ${PROJECT_SCRIPT}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The lupdate project could not be written")
endif()

set(stale "")
foreach(name sonagrove_fr.ts sonagrove.ts)
  file(COPY_FILE ${TS_DIR}/${name} ${WORK_DIR}/${name})
  execute_process(COMMAND ${LUPDATE} -project ${WORK_DIR}/project.json ${OPTIONS} -ts ${WORK_DIR}/${name}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(failed)
    message(FATAL_ERROR "lupdate failed on ${name}:\n${said}")
  endif()
  file(READ ${TS_DIR}/${name} shipped)
  file(READ ${WORK_DIR}/${name} current)
  if(NOT shipped STREQUAL current)
    list(APPEND stale ${name})
    message(STATUS "${name} is out of date with the sources (lupdate: ${said})")
    execute_process(COMMAND diff -u ${TS_DIR}/${name} ${WORK_DIR}/${name})
  endif()
endforeach()

file(READ ${WORK_DIR}/sonagrove_fr.ts french)
string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation type=\"unfinished\"" unfinished "${french}")
foreach(entry ${unfinished})
  message(STATUS "Not translated: ${entry}")
endforeach()

if(stale OR unfinished)
  message(FATAL_ERROR "The translations do not match the sources: build the target "
                      "update_translations and translate every unfinished entry of sonagrove_fr.ts.")
endif()
