# Runs veltrand-drive --check Veltrand.ini --fix on one case of tests/fixes/
# in a working directory of its own, twice, and compares the files it leaves
# byte for byte: Veltrand.ini as NAME.fixed says (or as it was, where the
# case has no sure fix), the old bytes kept in Veltrand.ini.bak where a fix
# was made and no backup where none was, and the second run changing
# nothing at all.
#
#   cmake -DDRIVER=... -DCASE=tests/fixes/NAME.ini -DWORK_DIR=... [-DEMULATOR=...] -P run_fix.cmake

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY_FILE ${CASE} ${WORK_DIR}/Veltrand.ini)
string(REGEX REPLACE "\\.ini$" ".fixed" fixed ${CASE})
set(expected ${CASE})
if(EXISTS ${fixed})
    set(expected ${fixed})
endif()

function(fix round)
    execute_process(
        COMMAND ${EMULATOR} ${DRIVER} --check Veltrand.ini --fix
        WORKING_DIRECTORY ${WORK_DIR}
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors
        RESULT_VARIABLE status)
    if(status GREATER 1)
        message(FATAL_ERROR "the ${round} fix failed (exit ${status}):\n${output}${errors}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect_same actual expected what)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${actual} ${expected} RESULT_VARIABLE differs)
    if(differs)
        file(READ ${actual} bytes HEX)
        message(FATAL_ERROR "${what}: ${actual} differs from ${expected}; it holds (hex) ${bytes}")
    endif()
endfunction()

fix(first)
expect_same(${WORK_DIR}/Veltrand.ini ${expected} "the file after the fix")
if(EXISTS ${fixed})
    expect_same(${WORK_DIR}/Veltrand.ini.bak ${CASE} "the backup")
    if(NOT output MATCHES "Veltrand.ini:[0-9]+: fixed: ")
        message(FATAL_ERROR "the fix does not say what it changed:\n${output}")
    endif()
elseif(EXISTS ${WORK_DIR}/Veltrand.ini.bak)
    message(FATAL_ERROR "a backup was kept, though nothing was to be fixed")
endif()

fix(second)
expect_same(${WORK_DIR}/Veltrand.ini ${expected} "the file after a second fix")
if(output MATCHES "fixed: " OR EXISTS ${WORK_DIR}/Veltrand.ini.2.bak)
    message(FATAL_ERROR "a second fix changed something:\n${output}")
endif()
# The values of the check that follows come from the system's own profile
# functions where they answer (Windows, or Wine): a fixed file must read there
# as the check reads it.
if(EXISTS ${fixed} AND output MATCHES "reads this file otherwise")
    message(FATAL_ERROR "the system reads the fixed file otherwise:\n${output}")
endif()
