# compare_with_expected (compare_output.cmake) against a table of cases:
# each compares an output with an expected file, or with none, in a folder
# of its own and a process of its own, with and without
# VELTRAND_UPDATE_EXPECTED=1, and checks whether it passed, what it said and
# what the expected file and WORK_DIR/expected hold afterwards.
#
#   cmake -DWORK_DIR=... -P compare_output_test.cmake

# One comparison, run by the table below: a failing one ends its process.
if(DEFINED ACTUAL_FILE)
    include(${CMAKE_CURRENT_LIST_DIR}/compare_output.cmake)
    file(READ ${ACTUAL_FILE} actual)
    compare_with_expected("${actual}" ${EXPECTED} ${CASE_DIR} "")
    return()
endif()

set(failures "")

# EXPECTED and AFTER are the expected file's bytes before and after, or
# <none>; UPDATE is the variable's value, or <unset>; RESULT is pass or
# fail; SAYS is a regular expression for what it printed; LEFT is what
# WORK_DIR/expected must hold, or <none>.
function(compare_case name expected actual update result says after left)
    set(dir ${WORK_DIR}/${name})
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${dir})
    file(WRITE ${dir}/actual "${actual}")
    set(expected_file ${dir}/case.expected)
    if(NOT expected STREQUAL "<none>")
        file(WRITE ${expected_file} "${expected}")
    endif()
    if(update STREQUAL "<unset>")
        set(environment --unset=VELTRAND_UPDATE_EXPECTED)
    else()
        set(environment VELTRAND_UPDATE_EXPECTED=${update})
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ${environment} ${CMAKE_COMMAND} -DACTUAL_FILE=${dir}/actual
                -DEXPECTED=${expected_file} -DCASE_DIR=${dir} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
        RESULT_VARIABLE code
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    set(problems "")
    if(result STREQUAL "pass" AND NOT code EQUAL 0)
        string(APPEND problems " failed;")
    elseif(result STREQUAL "fail" AND code EQUAL 0)
        string(APPEND problems " passed;")
    endif()
    # CMake wraps its messages to the width of the text, which moves with the
    # length of the paths in them: compare with the blanks folded.
    string(REGEX REPLACE "[ \t\r\n]+" " " folded "${output}")
    if(NOT folded MATCHES "${says}")
        string(APPEND problems " did not say \"${says}\";")
    endif()
    foreach(check "${expected_file};${after}" "${dir}/expected;${left}")
        list(GET check 0 file)
        list(GET check 1 want)
        if(want STREQUAL "<none>")
            if(EXISTS ${file})
                string(APPEND problems " left ${file};")
            endif()
        elseif(NOT EXISTS ${file})
            string(APPEND problems " no ${file};")
        else()
            # Byte for byte: file(READ) drops carriage returns unless HEX.
            file(WRITE ${dir}/want "${want}")
            file(READ ${dir}/want want HEX)
            file(READ ${file} got HEX)
            if(NOT got STREQUAL want)
                string(APPEND problems " ${file} holds ${got} (hex), not ${want};")
            endif()
        endif()
    endforeach()
    if(problems)
        set(failures "${failures}${name}:${problems}\n${output}\n" PARENT_SCOPE)
    endif()
endfunction()

#            name                    expected     actual   update  result says                                         after        left
compare_case(Same                    "a\n"        "a\n"    <unset> pass   "^$"                                         "a\n"        <none>)
compare_case(LineEndsIgnored         "a\r\nb\r\n" "a\nb\n" <unset> pass   "^$"                                         "a\r\nb\r\n" <none>)
compare_case(Differs                 "a\n"        "b\n"    <unset> fail   "--- expected[\n ]*a[\n ]*--- actual[\n ]*b" "a\n"        <none>)
compare_case(Missing                 <none>       "b\n"    <unset> fail   "the output is in"                           <none>       "b\n")
compare_case(UpdateWhenNotOne        "a\n"        "b\n"    0       fail   "differs from"                               "a\n"        <none>)
compare_case(UpdateADifference       "a\n"        "b\n"    1       pass   "updated .*case.expected"                    "b\n"        <none>)
compare_case(UpdateAMissingFile      <none>       "b\n"    1       pass   "updated .*case.expected"                    "b\n"        <none>)
compare_case(UpdateLeavesTheSameFile "a\r\n"      "a\n"    1       pass   "^$"                                         "a\r\n"      <none>)

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
