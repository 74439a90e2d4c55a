# The npm packages a folder's lock file names, brought into its node_modules
# by the build (once, and again whenever the lock file changes), as the
# target NAME: npm writes node_modules/.package-lock.json last, once every
# package is in, and that file is the target's output.
function(veltrand_npm_packages name folder what)
    if(TARGET ${name})
        return()
    endif()
    find_program(VELTRAND_NPM npm REQUIRED)
    add_custom_command(OUTPUT ${folder}/node_modules/.package-lock.json
                       COMMAND ${VELTRAND_NPM} ci --prefix ${folder} --no-audit --no-fund --loglevel=error
                       DEPENDS ${folder}/package-lock.json ${folder}/package.json
                       COMMENT "Installing ${what}")
    add_custom_target(${name} ALL DEPENDS ${folder}/node_modules/.package-lock.json)
endfunction()
