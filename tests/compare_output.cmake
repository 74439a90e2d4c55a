# Compares a test's output with its expected file, line ends ignored. Where
# the file is missing or differs, the test fails, and a missing file's text
# is left in WORK_DIR/expected; unless the environment variable
# VELTRAND_UPDATE_EXPECTED is 1: then the output is written over the
# expected file in the source tree, and the test passes and says so. Read
# the difference (git diff) before committing it.
#   compare_with_expected(ACTUAL EXPECTED WORK_DIR DETAILS)
# DETAILS is shown after the output when the test fails (what went to
# standard error, say).
function(compare_with_expected actual expected_file work_dir details)
    string(REPLACE "\r" "" actual "${actual}")
    set(expected "")
    if(EXISTS ${expected_file})
        file(READ ${expected_file} expected)
        string(REPLACE "\r" "" expected "${expected}")
        if(actual STREQUAL expected)
            return()
        endif()
    endif()
    if("$ENV{VELTRAND_UPDATE_EXPECTED}" STREQUAL "1")
        file(WRITE ${expected_file} "${actual}")
        message(STATUS "updated ${expected_file}")
    elseif(NOT EXISTS ${expected_file})
        file(WRITE ${work_dir}/expected "${actual}")
        message(FATAL_ERROR "no ${expected_file}; the output is in ${work_dir}/expected\n${details}")
    else()
        message(FATAL_ERROR "output differs from ${expected_file}\n--- expected\n${expected}--- actual\n${actual}${details}")
    endif()
endfunction()

# Compares what a check printed, and its exit status, with the expected
# text, as above. Under Wine, whose profile functions read some files
# otherwise than Windows, NAME.wine.expected stands in for NAME.expected
# where it exists; where it does not, an update under Wine writes
# NAME.expected.
#   compare_output(ACTUAL EXIT_CODE ERRORS EXPECTED EMULATOR WORK_DIR)
function(compare_output actual exit_code errors expected_file emulator work_dir)
    string(APPEND actual "[exit ${exit_code}]\n")
    string(REGEX REPLACE "\\.expected$" ".wine.expected" wine_expected "${expected_file}")
    if(emulator MATCHES "wine" AND EXISTS ${wine_expected})
        set(expected_file ${wine_expected})
    endif()
    compare_with_expected("${actual}" ${expected_file} ${work_dir} "${errors}")
endfunction()
