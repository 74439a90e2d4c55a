# Compares what a check printed, and its exit status, with the expected text;
# line ends are ignored. Under Wine, whose profile functions read some files
# otherwise than Windows, NAME.wine.expected stands in for NAME.expected
# where it exists. Where there is no expected text yet, what was printed is
# left in WORK_DIR/expected.
#   compare_output(ACTUAL EXIT_CODE ERRORS EXPECTED EMULATOR WORK_DIR)
function(compare_output actual exit_code errors expected_file emulator work_dir)
    string(APPEND actual "[exit ${exit_code}]\n")
    string(REPLACE "\r" "" actual "${actual}")
    string(REGEX REPLACE "\\.expected$" ".wine.expected" wine_expected "${expected_file}")
    if(emulator MATCHES "wine" AND EXISTS ${wine_expected})
        set(expected_file ${wine_expected})
    endif()
    if(NOT EXISTS ${expected_file})
        file(WRITE ${work_dir}/expected "${actual}")
        message(FATAL_ERROR "no ${expected_file}; what the check printed is in ${work_dir}/expected\n${errors}")
    endif()
    file(READ ${expected_file} expected)
    string(REPLACE "\r" "" expected "${expected}")
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "output differs from ${expected_file}\n--- expected\n${expected}--- actual\n${actual}${errors}")
    endif()
endfunction()
