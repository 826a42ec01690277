# Run by CPack after it has laid out the install and before it makes the packages
# (CPACK_PRE_BUILD_SCRIPTS): removes from the programs the sections Debian's dh_strip removes and
# CPack's stripping keeps (.comment, the compilers' names; .note). CPack then moves the debug
# information into velmora-dbgsym and strips the rest.
cmake_policy(VERSION 3.25)
file(GLOB_RECURSE velmora_staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file ${velmora_staged})
    if(IS_SYMLINK "${file}" OR NOT file MATCHES "/lib/velmora/[^/]+$")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46") # an ELF file
        execute_process(COMMAND "${CPACK_VELMORA_OBJCOPY}" --remove-section=.comment
                                --remove-section=.note "${file}"
                        RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "objcopy could not clean ${file}")
        endif()
    endif()
endforeach()
