# What both Windows cross builds share; the includer sets _triple and CMAKE_SYSTEM_PROCESSOR.
# Cross build for Windows with Debian's MinGW-w64 (the posix thread model, for std::thread and
# std::mutex). Everything is linked statically so that no MinGW runtime DLL has to ship beside
# the executables.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${_triple}-strip CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC 12's MinGW build raises -Wrestrict and -Wdangling-pointer inside libstdc++'s own string
# and map code at -O2 (false positives the Linux compiler of the same version does not give);
# with -Werror they would stop the build.
set(CMAKE_C_FLAGS_INIT "-Wno-restrict -Wno-dangling-pointer")
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict -Wno-dangling-pointer")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# CMake puts -Bstatic ... -Bdynamic around archives it knows by path; the -Bdynamic would let the
# compiler's own libraries (libstdc++, winpthread) be linked as DLLs after all.
set(CMAKE_LINK_SEARCH_START_STATIC ON)
set(CMAKE_LINK_SEARCH_END_STATIC ON)

# FindODBC looks for the unixODBC names; MinGW ships the import library odbc32 and its headers.
set(ODBC_LIBRARY /usr/${_triple}/lib/libodbc32.a CACHE FILEPATH "")
set(ODBC_INCLUDE_DIR /usr/${_triple}/include CACHE PATH "")

# Test executables run under Wine when the host has it (its 32-bit side for i686).
find_program(_wine NAMES wine)
if(_wine)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${_wine})
endif()
