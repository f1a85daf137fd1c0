# Creates the participant database MTDB from the schema SCHEMA with the sqlite3 tool SQLITE3,
# unless MTDB already exists: the operator's participants are never overwritten by a build.
# Usage: cmake -DMTDB=<file> -DSCHEMA=<file.sql> -DSQLITE3=<tool> -P mtdb.cmake
if(EXISTS "${MTDB}")
  return()
endif()
if(NOT SQLITE3)
  message(FATAL_ERROR "sqlite3 was not found; it is needed to create ${MTDB}")
endif()
# Built under another name and renamed, so an interrupted build leaves no half database.
set(partial "${MTDB}.partial")
file(REMOVE "${partial}")
execute_process(COMMAND "${SQLITE3}" "${partial}"
                INPUT_FILE "${SCHEMA}"
                RESULT_VARIABLE result
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "creating ${MTDB} from ${SCHEMA} failed: ${errors}")
endif()
file(RENAME "${partial}" "${MTDB}")
