# 64-bit Windows (Quorvane64.dll): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
set(QUORVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(QUORVANE_MINGW_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
