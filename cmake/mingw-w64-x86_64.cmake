# Cross-builds Corvane for 64-bit Windows with Debian's MinGW-w64.
#   cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake
# The -posix compilers are named explicitly: the -win32 flavour has no std::thread or
# std::mutex, and once installed it takes over the unsuffixed names.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CORVANE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CORVANE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CORVANE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${CORVANE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CORVANE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: the .exe needs no MinGW runtime DLL beside it (libstdc++, libgcc, winpthread).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests run under wine when it is there; set CMAKE_CROSSCOMPILING_EMULATOR to override.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(CORVANE_WINE wine)
  if(CORVANE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
  endif()
endif()
