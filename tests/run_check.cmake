# Runs veltrand-drive --check on one case of tests/check/ in a working
# directory of its own, and compares what it prints, and its exit status,
# with the expected text beside the case; lay_out_check_case.cmake says
# how each kind of case is laid out and what is checked.
#
# Under Wine, whose profile functions read some files otherwise than
# Windows, NAME.wine.expected stands in for NAME.expected where it exists.
#
#   cmake -DDRIVER=... -DMODULE=... -DCASE=... -DEXPECTED=... -DWORK_DIR=... [-DEMULATOR=...] -P run_check.cmake

include(${CMAKE_CURRENT_LIST_DIR}/lay_out_check_case.cmake)
execute_process(
    COMMAND ${EMULATOR} ${DRIVER} --check ${checked}
    WORKING_DIRECTORY ${WORK_DIR}
    OUTPUT_VARIABLE actual
    ERROR_VARIABLE errors
    RESULT_VARIABLE exit_code)
include(${CMAKE_CURRENT_LIST_DIR}/compare_output.cmake)
compare_output("${actual}" "${exit_code}" "${errors}" ${EXPECTED} "${EMULATOR}" ${WORK_DIR})
