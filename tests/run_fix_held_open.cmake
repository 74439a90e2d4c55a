# veltrand-drive --check vehicle --fix while another program holds the
# settings file open, sharing it for reading alone, as an editor may: the
# file is not replaced, the fix says why and fails, and nothing is left
# behind. Once the file is let go, the same fix goes through, so that the
# hold, and nothing else, stood in its way.
#
#   cmake -DDRIVER=... -DHOLDER=... -DMODULE=... -DWORK_DIR=... [-DEMULATOR=...] -P run_fix_held_open.cmake

set(misspelt "[DATA]\r\nPowerPanel=10\r\nBreakPanel=11\r\n")
set(fixed "[DATA]\r\nPowerPanel=10\r\nBrakePanel=11\r\n")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/vehicle)
file(COPY_FILE ${MODULE} ${WORK_DIR}/vehicle/Veltrand.dll)
file(WRITE ${WORK_DIR}/vehicle/Veltrand.ini "${misspelt}")

# The folder's names, and its settings file's bytes, as hexadecimal: a
# plain read drops the carriage returns.
function(expect_folder bytes)
    file(GLOB names RELATIVE ${WORK_DIR}/vehicle ${WORK_DIR}/vehicle/*)
    list(SORT names)
    list(REMOVE_ITEM names Veltrand.dll Veltrand.ini)
    file(READ ${WORK_DIR}/vehicle/Veltrand.ini actual HEX)
    string(HEX "${bytes}" expected)
    if(NOT actual STREQUAL expected OR NOT names STREQUAL "${ARGN}")
        message(FATAL_ERROR "the folder holds ${names} beside the DLL and Veltrand.ini, not ${ARGN}; "
                            "Veltrand.ini holds (hex) ${actual}, not ${expected}")
    endif()
endfunction()

execute_process(
    COMMAND ${EMULATOR} ${HOLDER} vehicle/Veltrand.ini ${DRIVER} --check vehicle --fix
    WORKING_DIRECTORY ${WORK_DIR}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
if(NOT status EQUAL 2 OR NOT errors MATCHES "cannot fix vehicle.Veltrand.ini: .*another program")
    message(FATAL_ERROR "a fix of a file held open exits ${status}, saying:\n${errors}")
endif()
expect_folder("${misspelt}")

execute_process(
    COMMAND ${EMULATOR} ${DRIVER} --check vehicle --fix
    WORKING_DIRECTORY ${WORK_DIR}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
if(NOT output MATCHES "Veltrand.ini:3: fixed: ")
    message(FATAL_ERROR "the fix once the file is let go exits ${status}, saying:\n${output}${errors}")
endif()
expect_folder("${fixed}" Veltrand.ini.bak)
