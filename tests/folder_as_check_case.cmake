# A case of tests/check/ laid out as a vehicle folder (lay_out_folder.cmake)
# prints what the case prints checked alone (run_check.cmake), but for what
# the layout itself changes:
#   - the "# " lines, which say where the plug-in and each settings file
#     were found, and so differ;
#   - the paths: a lone NAME.ini is vehicle/Veltrand.ini in the folder; the
#     files of a working directory are in vehicle/, and its ATS.ini is
#     simulator/ATS.ini where the lone check says ATS.ini;
#   - the room the paths take in the value table's columns.
# So the folder run is held against the same NAME.expected, both sides
# brought to one form: the "# " lines dropped, the folder's paths written as
# the lone check writes them, and every run of blanks made one blank.
#
# Where a case prints something else laid out as a folder (saved-by-notepad:
# the folder holds no Veltrand.ini at all), NAME.folder.expected holds the
# folder run's whole text, compared as it is.
#
#   folder_check_expected(CASE EMULATOR EXPECTED_VAR NORMALIZE_VAR)
#   as_check_case(TEXT CASE RESULT_VAR)

# The expected text for the folder run of a case of tests/check/, and
# whether both sides are brought to the common form first. Under Wine
# NAME.wine.expected stands in for NAME.expected where it exists, as in the
# lone run; compare_output does the same for NAME.folder.expected.
function(folder_check_expected case emulator expected_var normalize_var)
    get_filename_component(folder ${case} DIRECTORY)
    get_filename_component(name ${case} NAME)
    string(REGEX REPLACE "\\.ini(\\.txt)?$" "" name ${name})
    if(EXISTS ${folder}/${name}.folder.expected)
        set(${expected_var} ${folder}/${name}.folder.expected PARENT_SCOPE)
        set(${normalize_var} FALSE PARENT_SCOPE)
        return()
    endif()
    set(expected ${folder}/${name}.expected)
    if(emulator MATCHES "wine" AND EXISTS ${folder}/${name}.wine.expected)
        set(expected ${folder}/${name}.wine.expected)
    endif()
    set(${expected_var} ${expected} PARENT_SCOPE)
    set(${normalize_var} TRUE PARENT_SCOPE)
endfunction()

# A check's text, lone or laid out as a folder, in the form both share.
function(as_check_case text case result_var)
    get_filename_component(name ${case} NAME)
    string(REPLACE "\r" "" text "${text}")
    set(text "\n${text}")
    string(REGEX REPLACE "\n# [^\n]*" "" text "${text}")
    string(REGEX REPLACE "^\n" "" text "${text}")
    if(IS_DIRECTORY ${case})
        string(REGEX REPLACE "(^|[\n ])simulator/ATS\\.ini" "\\1ATS.ini" text "${text}")
        string(REGEX REPLACE "(^|[\n ])vehicle/" "\\1" text "${text}")
    else()
        string(REGEX REPLACE "(^|[\n ])vehicle/Veltrand\\.ini" "\\1${name}" text "${text}")
    endif()
    string(REGEX REPLACE "  +" " " text "${text}")
    set(${result_var} "${text}" PARENT_SCOPE)
endfunction()
