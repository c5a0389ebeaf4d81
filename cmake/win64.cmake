# Windows with MinGW-w64 (x86_64). Everything links the compiler's runtime
# statically, so a DLL or program needs no DLL beyond the system's and
# q9runx.dll. Programs run under wine's 64-bit loader itself: Debian's `wine`
# launcher would pick the 32-bit loader (and so qemu) once wine32 is there.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(Q9_WINE_ARCH win64)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
