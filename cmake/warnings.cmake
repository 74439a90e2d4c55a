# Warnings are set per target so that third-party code is not affected.
function(veltrand_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${VELTRAND_WARNINGS_AS_ERRORS}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wsign-conversion
                                                 $<$<BOOL:${VELTRAND_WARNINGS_AS_ERRORS}>:-Werror>)
        # GCC 12 takes building a text with + for overlapping copies, a false
        # alarm that GCC 13 no longer raises.
        target_compile_options(${target} PRIVATE
                               $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
    endif()
endfunction()

# Windows programs and modules carry their C and C++ runtimes inside, so that
# the one file is all a user copies; and no time of their own, so that the
# same sources give the same bytes.
function(veltrand_static_runtime target)
    if(MINGW)
        target_link_options(${target} PRIVATE -static $<$<CONFIG:Release>:-s> -Wl,--no-insert-timestamp)
    elseif(MSVC)
        set_property(TARGET ${target} PROPERTY MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
    endif()
endfunction()
