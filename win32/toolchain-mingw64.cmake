# Cross-compiling Numora for 64-bit Windows with mingw-w64 on Linux:
#
#   cmake -S win32 -B build-win32 -DCMAKE_TOOLCHAIN_FILE=win32/toolchain-mingw64.cmake
#
# The posix thread model of the compiler is the one taken: its libstdc++ has std::thread,
# std::mutex and the rest of <thread> (the win32 model of GCC 12 lacks them), which the core
# and googletest may use; std::random_device draws from the system in both. The program links
# statically, so the thread library ships inside Numora.exe.
#
# The programs run under Wine where it is installed, so that ctest can run the tests.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NUMORA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NUMORA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NUMORA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${NUMORA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NUMORA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(NUMORA_WINE wine)
if(NUMORA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${NUMORA_WINE})
endif()
