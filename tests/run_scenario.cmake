# Plays a scenario through veltrand-drive against a fresh copy of the module
# in its own vehicle folder, which is also the working directory, and
# compares the printed settings lines and table with the expected ones. Line
# endings are ignored, so Windows and Linux output compare alike; the module
# is named as in the expected output, Veltrand.dll on every platform.
#
#   cmake -DDRIVER=... -DMODULE=... -DSCENARIO=... -DEXPECTED=... -DWORK_DIR=...
#         [-DSETTINGS=file copied beside the module as its .ini] [-DEMULATOR=...]
#         [-DSVG_EXPECTED=the chart the driver must draw]
#         [-DRENDER_PNG=rsvg-convert, to check that the chart renders] -P run_scenario.cmake

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(module_name Veltrand.dll)
file(COPY_FILE ${MODULE} ${WORK_DIR}/${module_name})
if(SETTINGS)
    file(COPY_FILE ${SETTINGS} ${WORK_DIR}/Veltrand.ini)
endif()

set(svg_option "")
if(SVG_EXPECTED OR RENDER_PNG)
    set(svg_option --svg ${WORK_DIR}/chart.svg)
endif()
execute_process(
    COMMAND ${EMULATOR} ${DRIVER} ${svg_option} ${module_name} ${SCENARIO}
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

file(READ ${EXPECTED} expected)
string(REPLACE "\r" "" actual "${actual}")
string(REPLACE "\r" "" expected "${expected}")
if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "output differs from ${EXPECTED}\n--- expected\n${expected}--- actual\n${actual}")
endif()

if(SVG_EXPECTED)
    file(READ ${SVG_EXPECTED} expected_svg)
    file(READ ${WORK_DIR}/chart.svg actual_svg)
    if(NOT actual_svg STREQUAL expected_svg)
        message(FATAL_ERROR "the step chart differs from ${SVG_EXPECTED}; see ${WORK_DIR}/chart.svg")
    endif()
endif()
