# kelvarnost_core_library(): the static library kelvarnost-<folder> of the core folder whose
# CMakeLists.txt calls it, from the folder's .cpp files (_posix/_win for this platform only).
# The core knows no toolkit, window or command line, and its folders are layered in the order of
# KELVARNOST_CORE_FOLDERS: a folder includes only the folders listed before it, so that no circle
# can form. It gets no Qt include directories, and a check run before its sources compile fails
# the build on an #include of a window, the CLI, Qt or a later core folder.
set(KELVARNOST_LAYERING_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_layering.cmake)

# kelvarnost_check_includes(<target> <forbidden folders...>): before <target> compiles, every
# .h and .cpp of the calling folder is checked for an #include of Qt or of the folders named.
function(kelvarnost_check_includes target)
    string(JOIN "|" folders ${ARGN})
    file(GLOB checked CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h
                                        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layering)
    add_custom_command(OUTPUT ${stamp}
                       COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_CURRENT_SOURCE_DIR} -DSTAMP=${stamp}
                               "-DFOLDERS=${folders}" -P ${KELVARNOST_LAYERING_CHECK}
                       DEPENDS ${checked} ${KELVARNOST_LAYERING_CHECK}
                       COMMENT "Checking the includes of ${CMAKE_CURRENT_SOURCE_DIR}"
                       VERBATIM)
    add_custom_target(${target}-layering DEPENDS ${stamp})
    add_dependencies(${target} ${target}-layering)
endfunction()

function(kelvarnost_core_library)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(target kelvarnost-${folder})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(WIN32)
        list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
    else()
        list(FILTER sources EXCLUDE REGEX "_win\\.cpp$")
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}
                                                ${PROJECT_BINARY_DIR}/generated)
    list(FIND KELVARNOST_CORE_FOLDERS ${folder} position)
    if(position EQUAL -1)
        message(FATAL_ERROR "${folder} is not in KELVARNOST_CORE_FOLDERS")
    endif()
    list(SUBLIST KELVARNOST_CORE_FOLDERS ${position} -1 later)
    list(POP_FRONT later)
    kelvarnost_check_includes(${target} window window-qt window-win32 cli ${later})
endfunction()
