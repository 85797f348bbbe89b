# Cross-build for Windows with MinGW-w64. The -posix compilers are required:
# the default ones lack std::thread and std::mutex, which the print manager's
# worker and the log lock use. Everything is linked statically, so the OCX and
# the test programs need no MinGW runtime DLL beside them.
#
#   cmake -S Kelvatrix -B Kelvatrix/build-i686 -DCMAKE_TOOLCHAIN_FILE=Kelvatrix/cmake/mingw-w64.cmake \
#         -DKELVATRIX_ARCH=i686

set(KELVATRIX_ARCH "x86_64" CACHE STRING "Target CPU of the Windows build: x86_64 or i686")
set_property(CACHE KELVATRIX_ARCH PROPERTY STRINGS x86_64 i686)
if(NOT KELVATRIX_ARCH MATCHES "^(x86_64|i686)$")
  message(FATAL_ERROR "KELVATRIX_ARCH must be x86_64 or i686, not '${KELVATRIX_ARCH}'")
endif()

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${KELVATRIX_ARCH})

set(_mingw ${KELVATRIX_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
set(KELVATRIX_WIDL ${_mingw}-widl)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# ctest runs the Windows programs under Wine; the wrapper picks the prefix and
# the loader of the architecture.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ${KELVATRIX_ARCH})
