# A vehicle folder whose path, as typed, is 300 characters long: past the
# 260 that Windows' plain calls and the C runtime's folder listing reach.
# veltrand-drive --check finds the plug-in in it and reads its settings file
# as the check reads it; --fix fixes the file there, keeping the old bytes
# beside it; and the folder is named as typed, never in the form the program
# reaches it by.
#
#   cmake -DDRIVER=... -DMODULE=... -DWORK_DIR=... [-DEMULATOR=...] -P run_long_path_fix.cmake

# Five folders of 50 characters, then the vehicle's, made up to 300.
string(REPEAT "n" 49 name)
set(folder "")
foreach(level RANGE 1 5)
    string(APPEND folder "${name}${level}/")
endforeach()
string(APPEND folder "vehicle-")
string(LENGTH "${folder}" length)
math(EXPR missing "300 - ${length}")
string(REPEAT "x" ${missing} filler)
string(APPEND folder "${filler}")

set(misspelt "[DATA]\r\nPowerPanel=10\r\nBreakPanel=11\r\n")
set(fixed "[DATA]\r\nPowerPanel=10\r\nBrakePanel=11\r\n")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY "${WORK_DIR}/${folder}")
file(COPY_FILE ${MODULE} "${WORK_DIR}/${folder}/Veltrand.dll")
file(WRITE "${WORK_DIR}/${folder}/Veltrand.ini" "${misspelt}")

# Runs the program on the folder; fails unless it exits with status, says
# every text given and nothing that matches the pattern NEVER.
function(expect status)
    cmake_parse_arguments(PARSE_ARGV 1 expected "" "NEVER" "SAYS;ARGUMENTS")
    execute_process(
        COMMAND ${EMULATOR} ${DRIVER} --check "${folder}" ${expected_ARGUMENTS}
        WORKING_DIRECTORY ${WORK_DIR}
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors
        RESULT_VARIABLE actual)
    string(REPLACE "\\" "/" output "${output}")
    if(NOT actual EQUAL status)
        message(FATAL_ERROR "--check ${expected_ARGUMENTS} exits ${actual}, not ${status}:\n${output}${errors}")
    endif()
    foreach(text IN LISTS expected_SAYS)
        string(FIND "${output}" "${text}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "--check ${expected_ARGUMENTS} does not say '${text}':\n${output}${errors}")
        endif()
    endforeach()
    # The folder as typed, never as the program reaches it; and the system's
    # own reading left out where it cannot reach the file, not taken for one
    # that finds nothing.
    set(never "//[?]/|reads this file otherwise")
    if(expected_NEVER)
        string(APPEND never "|${expected_NEVER}")
    endif()
    if(output MATCHES "${never}")
        message(FATAL_ERROR "--check ${expected_ARGUMENTS} says '${CMAKE_MATCH_0}':\n${output}${errors}")
    endif()
endfunction()

# Compared as hexadecimal: a plain read drops the carriage returns.
function(expect_bytes file bytes)
    file(READ "${WORK_DIR}/${folder}/${file}" actual HEX)
    string(HEX "${bytes}" expected)
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "${file} holds (hex) ${actual}, not ${expected}")
    endif()
endfunction()

# The 64-bit DLL, this build's own: a warning of its own, before and after.
expect(1 SAYS "${folder}: the plug-in is Veltrand.dll" "PowerPanel=10 "
              "${folder}/Veltrand.ini:3: warning: unknown key 'BreakPanel'")
expect_bytes(Veltrand.ini "${misspelt}")
expect(1 ARGUMENTS --fix SAYS "${folder}/Veltrand.ini:3: fixed: " "BrakePanel=11 " NEVER "unknown key")
expect_bytes(Veltrand.ini "${fixed}")
expect_bytes(Veltrand.ini.bak "${misspelt}")
