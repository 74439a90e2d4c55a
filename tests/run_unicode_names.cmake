# veltrand-drive with names in any language: a vehicle folder named in Greek
# and Cyrillic, a plug-in and its settings file named in Japanese, and a
# scenario named in Greek and Japanese, each given as typed (--check) and as
# dropped (the one argument), must be found and named in the output as they
# are. On Windows the program under Wine, whose code page is a Western one:
# names outside it reach the program only as Unicode.
#
#   cmake -DDRIVER=... -DMODULE=... -DWORK_DIR=... [-DEMULATOR=...] -P run_unicode_names.cmake

set(folder "Λόκο жук 12")
set(plugin "クラス12")
set(scenario "σενάριο シナリオ.scn")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY "${WORK_DIR}/${folder}")
get_filename_component(extension ${MODULE} LAST_EXT)
file(COPY_FILE ${MODULE} "${WORK_DIR}/${folder}/${plugin}${extension}")
file(WRITE "${WORK_DIR}/${folder}/${plugin}.ini" "[DATA]\r\nPowerPanel=10\r\nBreakPanel=11\r\n")
file(WRITE "${WORK_DIR}/${scenario}" "frames 0 200 step 50\nat 50 power 2\n")

function(expect what)
    execute_process(
        COMMAND ${EMULATOR} ${DRIVER} ${ARGN}
        WORKING_DIRECTORY ${WORK_DIR}
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors
        RESULT_VARIABLE status)
    string(REPLACE "\\" "/" output "${output}")
    if(NOT output MATCHES "${what}")
        message(FATAL_ERROR "veltrand-drive ${ARGN} (exit ${status}) does not say '${what}':\n${output}${errors}")
    endif()
endfunction()

set(settings "${folder}/${plugin}.ini:3: warning: unknown key 'BreakPanel'")
expect("the plug-in is ${plugin}${extension}" --check "${folder}")
expect("${settings}" --check "${folder}")
expect("${settings}" "${folder}")
expect("${settings}" "${folder}/${plugin}${extension}")
expect("${settings}" "${folder}/${plugin}.ini")
expect("settings: ${folder}/${plugin}.ini read" "${folder}/${plugin}${extension}" "${scenario}")
