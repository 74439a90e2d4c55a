# Runs veltrand-drive --check on one case of the folder check, laid out by
# lay_out_folder.cmake in a working directory of its own, with the
# simulator's folder where the case has one, and compares what it prints,
# and its exit status, with the expected text. Folder separators are
# compared as "/", so that the Windows program's output compares alike.
# Under Wine, whose profile functions read some files otherwise than
# Windows, NAME.wine.expected stands in for NAME.expected where it exists.
#
#   cmake -DDRIVER=... -DCASE=... -DEXPECTED=... -DDEST=... -DDLLS=... [-DEMULATOR=...] -P run_folder_check.cmake

include(${CMAKE_CURRENT_LIST_DIR}/lay_out_folder.cmake)
set(simulator "")
if(IS_DIRECTORY ${DEST}/simulator)
    set(simulator --simulator simulator)
endif()
execute_process(
    COMMAND ${EMULATOR} ${DRIVER} --check vehicle ${simulator}
    WORKING_DIRECTORY ${DEST}
    OUTPUT_VARIABLE actual
    ERROR_VARIABLE errors
    RESULT_VARIABLE exit_code)
string(REPLACE "\\" "/" actual "${actual}")
include(${CMAKE_CURRENT_LIST_DIR}/compare_output.cmake)
compare_output("${actual}" "${exit_code}" "${errors}" ${EXPECTED} "${EMULATOR}" ${DEST})
