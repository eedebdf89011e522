# Linux i386 on an x86_64 host with gcc-multilib: the 32-bit build of the DBF driver, which the
# 32-bit Windows program reaches under Wine through the i386 unixODBC.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# GCC 12 raises -Wrestrict and -Wdangling-pointer inside libstdc++'s string code at -O2 for
# 32-bit targets (false positives, as in the MinGW builds).
set(CMAKE_C_FLAGS_INIT "-m32 -Wno-restrict -Wno-dangling-pointer")
set(CMAKE_CXX_FLAGS_INIT "-m32 -Wno-restrict -Wno-dangling-pointer")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_LIBRARY_PATH /usr/lib/i386-linux-gnu)
set(FIND_LIBRARY_USE_LIB64_PATHS OFF)
set(ODBC_LIBRARY /usr/lib/i386-linux-gnu/libodbc.so CACHE FILEPATH "")
