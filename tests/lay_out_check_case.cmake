# Lays out one case of tests/check/ in WORK_DIR, made anew, and sets
# checked to what the check is given there:
#   NAME.ini        the file, checked alone: --check NAME.ini
#   NAME/           the files of a working directory beside a copy of the
#                   module: --check Veltrand.dll, or the name that a file
#                   NAME/module-name.txt gives
#   NAME.ini.txt    a settings file as Notepad may save it, checked alone
#
# Included by run_check.cmake and run_check_formats.cmake, with CASE, MODULE
# and WORK_DIR set.

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
get_filename_component(case_name ${CASE} NAME)
if(IS_DIRECTORY ${CASE})
    file(COPY ${CASE}/ DESTINATION ${WORK_DIR})
    set(checked Veltrand.dll)
    if(EXISTS ${CASE}/module-name.txt)
        file(STRINGS ${CASE}/module-name.txt checked LIMIT_COUNT 1)
        file(REMOVE ${WORK_DIR}/module-name.txt)
    endif()
    file(COPY_FILE ${MODULE} ${WORK_DIR}/${checked})
else()
    file(COPY_FILE ${CASE} ${WORK_DIR}/${case_name})
    set(checked ${case_name})
endif()
