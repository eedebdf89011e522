# mingw_delay_load(TARGET DLL FUNCTION...): TARGET loads DLL at its first call into it instead
# of at start. A start that loads user32 (shell32 and ole32 bring it) pays for the window station
# and the fonts, 20-30 ms under Wine, even in a program that never opens a window.
#
# MinGW's ld has no delay-load switch: dlltool makes a delay import library of the FUNCTIONs, and a
# search folder of TARGET's own puts it ahead of MinGW's library of the same name, so every -lDLL of
# TARGET's link takes it. A function of DLL not listed fails the link (an undefined __imp_ symbol).
# A no-op outside MinGW.
include_guard(GLOBAL)
function(mingw_delay_load target dll)
    if(NOT MINGW)
        return()
    endif()
    set(functions ${ARGN})
    find_library(_implib_${dll} NAMES ${dll} REQUIRED NO_CACHE)
    set(implib ${_implib_${dll}})
    # i686 names carry the stdcall size (_Name@8): read it from MinGW's own import library.
    execute_process(COMMAND ${CMAKE_NM} -g ${implib} OUTPUT_VARIABLE symbols
                    COMMAND_ERROR_IS_FATAL ANY)
    set(def "LIBRARY ${dll}.dll\nEXPORTS\n")
    foreach(f IN LISTS functions)
        string(REGEX MATCH " T (_?(${f}(@[0-9]+)?))\n" found "${symbols}")
        if(NOT found)
            message(FATAL_ERROR "mingw_delay_load: ${dll} has no function ${f}")
        endif()
        string(APPEND def "${CMAKE_MATCH_2}\n")
        # The stub the delay slot starts at: i686's ld drops an import stub that no symbol
        # names, and the call through the slot then jumps to 0.
        target_link_options(${target} PRIVATE "LINKER:--undefined=${CMAKE_MATCH_1}")
    endforeach()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/delay-load-${target})
    file(MAKE_DIRECTORY ${dir})
    # Written only when it changes, so that a configure run does not relink.
    set(old)
    if(EXISTS ${dir}/${dll}.def)
        file(READ ${dir}/${dll}.def old)
    endif()
    if(NOT old STREQUAL def)
        file(WRITE ${dir}/${dll}.def "${def}")
    endif()
    set(kill_at)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(kill_at --kill-at)  # imported by the plain name, as the DLL exports it
    endif()
    add_custom_command(OUTPUT ${dir}/lib${dll}.a
                       COMMAND ${CMAKE_DLLTOOL} ${kill_at} --input-def ${dir}/${dll}.def
                               --output-delaylib ${dir}/lib${dll}.a
                       DEPENDS ${dir}/${dll}.def VERBATIM)
    add_custom_target(${target}-delay-${dll} DEPENDS ${dir}/lib${dll}.a)
    add_dependencies(${target} ${target}-delay-${dll})
    # A change of the library relinks the target.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${dir}/lib${dll}.a)
    target_link_directories(${target} BEFORE PRIVATE ${dir})
endfunction()
