# Windows i686 with Debian's MinGW-w64: the classic dBASE and FoxPro ODBC drivers are 32-bit only.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(_triple i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
