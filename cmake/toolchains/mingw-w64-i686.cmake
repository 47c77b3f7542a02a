# 32-bit Windows (Quorvane32.dll): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-i686.cmake
set(QUORVANE_MINGW_TRIPLET i686-w64-mingw32)
set(QUORVANE_MINGW_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# SSE arithmetic instead of x87: single-precision results are rounded exactly as
# in the 64-bit build, which the engine's arithmetic relies on. Hosts built with
# other compilers may call in with a stack aligned to only 4 bytes, so functions
# that keep SSE values on the stack realign it themselves.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")

# The 32-bit C runtime's malloc aligns to 8 bytes, not the 16 the compiler assumes
# of operator new: objects holding SSE vectors must come from the aligned new.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign -faligned-new=8")
