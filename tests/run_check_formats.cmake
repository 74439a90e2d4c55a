# Runs veltrand-drive --check on one case in each of its report formats, in
# a working directory of its own, and holds the three together: the same
# exit status; the JSON report against the text, section for section and
# finding for finding (check_json_report.py); and, with NODE, the SARIF log
# against the SARIF 2.1.0 schema and against the JSON report
# (browser/validate_sarif.mjs). A case of tests/check/ is laid out as
# lay_out_check_case.cmake says; one of tests/folders/, given DLLS, as
# lay_out_folder.cmake says, and checked as a vehicle folder.
#
#   cmake -DDRIVER=... -DCASE=... -DWORK_DIR=... -DPYTHON=... [-DMODULE=...] [-DDLLS=...]
#         [-DNODE=... -DSCHEMA=...] -P run_check_formats.cmake

set(reports ${WORK_DIR})
set(WORK_DIR ${reports}/case)
file(REMOVE_RECURSE ${reports})
if(DEFINED DLLS)
    set(DEST ${WORK_DIR})
    include(${CMAKE_CURRENT_LIST_DIR}/lay_out_folder.cmake)
    set(checked vehicle)
    if(IS_DIRECTORY ${DEST}/simulator)
        list(APPEND checked --simulator simulator)
    endif()
else()
    include(${CMAKE_CURRENT_LIST_DIR}/lay_out_check_case.cmake)
endif()

# The text as the program prints it by default; the others as asked for.
foreach(format text json sarif)
    set(asked --format ${format})
    if(format STREQUAL "text")
        set(asked "")
    endif()
    execute_process(
        COMMAND ${DRIVER} --check ${checked} ${asked}
        WORKING_DIRECTORY ${WORK_DIR}
        OUTPUT_FILE ${reports}/report.${format}
        ERROR_VARIABLE errors
        RESULT_VARIABLE status_${format})
    if(NOT status_${format} MATCHES "^[0-9]+$")
        message(FATAL_ERROR "--format ${format}: the program did not end normally: ${status_${format}}\n${errors}")
    endif()
endforeach()
if(NOT status_json EQUAL status_text OR NOT status_sarif EQUAL status_text)
    message(FATAL_ERROR "exit statuses differ: text ${status_text}, json ${status_json}, sarif ${status_sarif}")
endif()

execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/check_json_report.py ${reports}/report.text
                        ${reports}/report.json ${status_text} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "the JSON report does not say what the text says (${reports})")
endif()
if(DEFINED NODE)
    execute_process(COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/browser/validate_sarif.mjs ${SCHEMA}
                            ${reports}/report.sarif ${reports}/report.json ${WORK_DIR} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "the SARIF log is not valid, or does not say what the JSON report says (${reports})")
    endif()
endif()
