# Runs veltrand-drive --check on one case of the folder check, laid out by
# lay_out_folder.cmake in a working directory of its own, with the
# simulator's folder where the case has one, and compares what it prints,
# and its exit status, with the expected text: EXPECTED for a case of
# tests/folders/; for a case of tests/check/ (CHECK_CASE), the case's own
# text, as folder_as_check_case.cmake says. Folder separators are compared
# as "/", so that the Windows program's output compares alike. Under Wine,
# whose profile functions read some files otherwise than Windows,
# NAME.wine.expected stands in for NAME.expected where it exists. With
# SAVE_TEXT, what the program printed is left there once it compared alike.
#
#   cmake -DDRIVER=... -DCASE=... -DEXPECTED=...|-DCHECK_CASE=ON -DDEST=... -DDLLS=... [-DEMULATOR=...]
#         [-DSAVE_TEXT=...] -P run_folder_check.cmake

if(DEFINED SAVE_TEXT)
    file(REMOVE ${SAVE_TEXT})
endif()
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
set(compared "${actual}")
if(CHECK_CASE)
    include(${CMAKE_CURRENT_LIST_DIR}/folder_as_check_case.cmake)
    folder_check_expected(${CASE} "${EMULATOR}" EXPECTED normalize)
    # The case's text is the lone run's to write (run_check.cmake): held
    # against it, the folder run fails where it differs, never writes it.
    if(normalize)
        set(ENV{VELTRAND_UPDATE_EXPECTED} "")
    endif()
    if(normalize AND EXISTS ${EXPECTED})
        as_check_case("${actual}" ${CASE} compared)
        file(READ ${EXPECTED} expected)
        as_check_case("${expected}" ${CASE} expected)
        message(NOTICE "compared with ${EXPECTED}, both without the \"# \" lines, in the lone check's paths, "
                       "with runs of blanks made one (folder_as_check_case.cmake)")
        set(EXPECTED ${DEST}/as-a-check-case.expected)
        file(WRITE ${EXPECTED} "${expected}")
    endif()
endif()
compare_output("${compared}" "${exit_code}" "${errors}" ${EXPECTED} "${EMULATOR}" ${DEST})
if(DEFINED SAVE_TEXT)
    string(REPLACE "\r" "" actual "${actual}")
    file(WRITE ${SAVE_TEXT} "${actual}[exit ${exit_code}]\n")
endif()
