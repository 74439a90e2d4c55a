# Plays a scenario through veltrand-drive against a fresh copy of the module
# in its own vehicle folder, which is also the working directory, and
# compares the printed settings lines and table with the expected ones. Line
# endings are ignored, so Windows and Linux output compare alike; the module
# is named as in the expected output, Veltrand.dll on every platform. With
# VELTRAND_UPDATE_EXPECTED=1 a table or chart that differs is written over
# the expected one (compare_output.cmake).
#
# A first line "# options: ..." in the scenario gives the driver options of
# its own (--time-unit ms, --all, --csv).
#
#   cmake -DDRIVER=... -DMODULE=... -DSCENARIO=... -DEXPECTED=... -DWORK_DIR=...
#         [-DSETTINGS=file copied beside the module as its .ini] [-DEMULATOR=...]
#         [-DSVG_EXPECTED=the chart the driver must draw]
#         [-DRENDER_PNG=rsvg-convert, to check that the chart renders]
#         [-DCHECK_TEXT=python3;check_svg_text.py, to check that no two of its texts overlap]
#         -P run_scenario.cmake

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(module_name Veltrand.dll)
file(COPY_FILE ${MODULE} ${WORK_DIR}/${module_name})
if(SETTINGS)
    file(COPY_FILE ${SETTINGS} ${WORK_DIR}/Veltrand.ini)
endif()

file(STRINGS ${SCENARIO} first_line LIMIT_COUNT 1)
set(scenario_options "")
if(first_line MATCHES "^# options: (.*)$")
    separate_arguments(scenario_options UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()

set(svg_option "")
if(SVG_EXPECTED OR RENDER_PNG)
    set(svg_option --svg ${WORK_DIR}/chart.svg)
endif()
execute_process(
    COMMAND ${EMULATOR} ${DRIVER} ${scenario_options} ${svg_option} ${module_name} ${SCENARIO}
    WORKING_DIRECTORY ${WORK_DIR}
    OUTPUT_VARIABLE actual
    ERROR_VARIABLE errors
    RESULT_VARIABLE exit_code)
if(NOT exit_code EQUAL 0)
    message(FATAL_ERROR "veltrand-drive failed (${exit_code}):\n${errors}\n${actual}")
endif()
if(RENDER_PNG)
    execute_process(COMMAND ${RENDER_PNG} -o ${WORK_DIR}/chart.png ${WORK_DIR}/chart.svg RESULT_VARIABLE render_code
                    ERROR_VARIABLE render_errors)
    if(NOT render_code EQUAL 0)
        message(FATAL_ERROR "the chart does not render: ${render_errors}")
    endif()
endif()

if(CHECK_TEXT)
    execute_process(COMMAND ${CHECK_TEXT} ${WORK_DIR}/chart.svg RESULT_VARIABLE text_code OUTPUT_VARIABLE overlaps)
    if(NOT text_code EQUAL 0)
        message(FATAL_ERROR "the chart's texts do not fit:\n${overlaps}")
    endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/compare_output.cmake)
compare_with_expected("${actual}" ${EXPECTED} ${WORK_DIR} "")

# The notes on movements the scenario ends too soon to show, as NAME.notes
# beside the expected table says them (none where there is no such file),
# each with the scenario's own name.
string(REPLACE "\r" "" errors "${errors}")
string(REPLACE ";" "<semicolon>" errors "${errors}")  # not a list's separator here
string(REGEX MATCHALL "[^\n]*: note: [^\n]*\n" notes "${errors}")
list(JOIN notes "" notes)
string(REPLACE "<semicolon>" ";" notes "${notes}")
get_filename_component(scenario_file_name ${SCENARIO} NAME)
string(REPLACE "${SCENARIO}:" "${scenario_file_name}:" notes "${notes}")
string(REGEX REPLACE "\\.out$" ".notes" expected_notes ${EXPECTED})
if(EXISTS ${expected_notes} OR NOT notes STREQUAL "")
    compare_with_expected("${notes}" ${expected_notes} ${WORK_DIR} "")
endif()

if(SVG_EXPECTED)
    file(READ ${WORK_DIR}/chart.svg actual_svg)
    compare_with_expected("${actual_svg}" ${SVG_EXPECTED} ${WORK_DIR} "\nthe chart drawn is ${WORK_DIR}/chart.svg")
endif()
