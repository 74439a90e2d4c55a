# Runs veltrand-drive --check on one case of tests/check/ in a working
# directory of its own, and compares what it prints, and its exit status,
# with the expected text beside the case.
#   NAME.ini        checked alone: --check NAME.ini
#   NAME/           the files of a working directory beside a copy of the
#                   module: --check Veltrand.dll, or the name that a file
#                   NAME/module-name.txt gives
#   NAME.ini.txt    a settings file as Notepad may save it, checked alone
#
# Under Wine, whose profile functions read some files otherwise than
# Windows, NAME.wine.expected stands in for NAME.expected where it exists.
#
#   cmake -DDRIVER=... -DMODULE=... -DCASE=... -DEXPECTED=... -DWORK_DIR=... [-DEMULATOR=...] -P run_check.cmake

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
get_filename_component(case_name ${CASE} NAME)
if(IS_DIRECTORY ${CASE})
    file(COPY ${CASE}/ DESTINATION ${WORK_DIR})
    set(checked Veltrand.dll)
    if(EXISTS ${CASE}/module-name.txt)
        file(STRINGS ${CASE}/module-name.txt checked LIMIT_COUNT 1)
        file(REMOVE ${WORK_DIR}/module-name.txt)
    endif()
    file(COPY_FILE ${MODULE} ${WORK_DIR}/${checked})
else()
    file(COPY_FILE ${CASE} ${WORK_DIR}/${case_name})
    set(checked ${case_name})
endif()
execute_process(
    COMMAND ${EMULATOR} ${DRIVER} --check ${checked}
    WORKING_DIRECTORY ${WORK_DIR}
    OUTPUT_VARIABLE actual
    ERROR_VARIABLE errors
    RESULT_VARIABLE exit_code)
include(${CMAKE_CURRENT_LIST_DIR}/compare_output.cmake)
compare_output("${actual}" "${exit_code}" "${errors}" ${EXPECTED} "${EMULATOR}" ${WORK_DIR})
