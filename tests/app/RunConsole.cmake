cmake_minimum_required(VERSION 3.25)
# Runs `ironhorse` once (or twice with RESTART) and checks what it did.
#   EXE      the program
#   WORK     a scratch folder, emptied first; "@WORK@" in ARGS stands for it
#   ARGS     its arguments, separated by "|"
#   INPUT    a file for its standard input (optional)
#   LINES    how many lines its standard output must have (optional)
#   STATUS   the exit status it must end with
#   OUTPUT   a regular expression its standard output must match (optional)
#   ERRORS   a regular expression its standard error must match (optional)
#   RESTART  instead: a pref written in one run is read back by the next run
#            on the same --prefs file
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_once args input out_status out_stdout out_stderr)
  string(REPLACE "@WORK@" "${WORK}" args "${args}")
  string(REPLACE "|" ";" args "${args}")
  file(WRITE ${WORK}/stdin.txt "${input}")
  execute_process(COMMAND ${EXE} ${args}
    INPUT_FILE ${WORK}/stdin.txt
    RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr
    TIMEOUT 120)
  set(${out_status} "${status}" PARENT_SCOPE)
  set(${out_stdout} "${stdout}" PARENT_SCOPE)
  set(${out_stderr} "${stderr}" PARENT_SCOPE)
endfunction()

if(RESTART)
  set(args "--headless|--strict|--prefs|@WORK@/prefs.json|--scene|ConsoleTest")
  run_once("${args}" "pref Restarted 41\n" status stdout stderr)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "first run ended with ${status}\n${stdout}\n${stderr}")
  endif()
  run_once("${args}" "assert pref Restarted == {\"value\": 41, \"present\": true}\npref Restarted 42\nquit\n"
           status stdout stderr)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "second run did not see the first run's pref (${status})\n${stdout}\n${stderr}")
  endif()
  run_once("${args}" "assert pref Restarted == 42\n" status stdout stderr)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "third run did not see the write made before quit (${status})\n${stdout}\n${stderr}")
  endif()
  return()
endif()

set(input "")
if(DEFINED INPUT)
  file(READ ${INPUT} input)
endif()
run_once("${ARGS}" "${input}" status stdout stderr)
if(NOT "${status}" STREQUAL "${STATUS}")
  message(FATAL_ERROR "ended with ${status}, expected ${STATUS}\n--- stdout\n${stdout}\n--- stderr\n${stderr}")
endif()
if(DEFINED OUTPUT AND NOT stdout MATCHES "${OUTPUT}")
  message(FATAL_ERROR "standard output does not match ${OUTPUT}\n--- stdout\n${stdout}")
endif()
if(DEFINED LINES)
  string(REGEX MATCHALL "\n" newlines "${stdout}")
  list(LENGTH newlines count)
  if(NOT count EQUAL LINES)
    message(FATAL_ERROR "standard output has ${count} lines, expected ${LINES}\n--- stdout\n${stdout}")
  endif()
endif()
if(DEFINED ERRORS AND NOT stderr MATCHES "${ERRORS}")
  message(FATAL_ERROR "standard error does not match ${ERRORS}\n--- stderr\n${stderr}")
endif()
