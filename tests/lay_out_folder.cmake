# Lays out one case of the folder check as a vehicle folder, DEST/vehicle,
# and, where the case has one, the simulator's folder, DEST/simulator.
#
#   tests/folders/NAME/   the vehicle folder's files; simulator/ in it is the
#                         simulator's folder; dlls.txt places DLLs, a line
#                         "FILE KIND" each, KIND one of those in DLLS, or
#                         "cut" (the 32-bit Veltrand cut short) or "text";
#                         a FILE of ../simulator/ goes to the simulator's
#                         folder (a program, whose width the check reads)
#   tests/check/NAME.ini  (or .ini.txt) a settings file: beside Veltrand.dll,
#                         as Veltrand.ini (a .ini.txt keeps its name)
#   tests/check/NAME/     a working directory beside the module: its ATS.ini
#                         goes to the simulator's folder, the rest beside the
#                         DLL, named Veltrand.dll or as module-name.txt says
#
#   cmake -DCASE=... -DDEST=... -DDLLS="veltrand=PATH;veltrand-64=PATH;..." -P lay_out_folder.cmake
# (also included by run_folder_check.cmake, with the same variables)

set(cut_size 1000)  # where "cut" ends: within the headers' block

file(REMOVE_RECURSE ${DEST})
file(MAKE_DIRECTORY ${DEST}/vehicle)
set(vehicle ${DEST}/vehicle)
foreach(pair IN LISTS DLLS)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 kind)
    list(GET pair 1 path)
    set(dll_${kind} ${path})
endforeach()

function(place_dll name kind)
    get_filename_component(into ${vehicle}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${into})
    if(kind STREQUAL "cut")
        file(COPY_FILE ${dll_veltrand} ${vehicle}/${name})
        execute_process(COMMAND truncate -s ${cut_size} ${vehicle}/${name} RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "cannot cut ${vehicle}/${name}")
        endif()
    elseif(kind STREQUAL "text")
        file(WRITE ${vehicle}/${name} "[DATA]\r\nPowerPanel=10\r\n")
    elseif(DEFINED dll_${kind})
        file(COPY_FILE ${dll_${kind}} ${vehicle}/${name})
    else()
        message(FATAL_ERROR "no DLL of the kind ${kind}")
    endif()
endfunction()

get_filename_component(case_name ${CASE} NAME)
if(IS_DIRECTORY ${CASE} AND EXISTS ${CASE}/dlls.txt)
    file(COPY ${CASE}/ DESTINATION ${vehicle} PATTERN dlls.txt EXCLUDE PATTERN simulator EXCLUDE)
    if(IS_DIRECTORY ${CASE}/simulator)
        file(COPY ${CASE}/simulator DESTINATION ${DEST})
    endif()
    file(STRINGS ${CASE}/dlls.txt lines REGEX "^[^#]")
    foreach(line IN LISTS lines)
        string(REPLACE " " ";" words "${line}")
        list(GET words 0 name)
        list(GET words 1 kind)
        place_dll(${name} ${kind})
    endforeach()
elseif(IS_DIRECTORY ${CASE})
    file(COPY ${CASE}/ DESTINATION ${vehicle} PATTERN ATS.ini EXCLUDE PATTERN module-name.txt EXCLUDE)
    if(EXISTS ${CASE}/ATS.ini)
        file(COPY ${CASE}/ATS.ini DESTINATION ${DEST}/simulator)
    endif()
    set(module Veltrand.dll)
    if(EXISTS ${CASE}/module-name.txt)
        file(STRINGS ${CASE}/module-name.txt module LIMIT_COUNT 1)
    endif()
    place_dll(${module} veltrand)
elseif(case_name MATCHES "\\.ini$")
    file(COPY_FILE ${CASE} ${vehicle}/Veltrand.ini)
    place_dll(Veltrand.dll veltrand)
else()
    file(COPY_FILE ${CASE} ${vehicle}/${case_name})
    place_dll(Veltrand.dll veltrand)
endif()
