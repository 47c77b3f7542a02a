# Cross-compiling for Windows with Debian's mingw-w64 tool chain. The file that
# includes this one sets QUORVANE_MINGW_TRIPLET and QUORVANE_MINGW_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QUORVANE_MINGW_PROCESSOR})

# The -posix variants implement std::thread and std::mutex on winpthreads.
set(CMAKE_C_COMPILER ${QUORVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVANE_MINGW_TRIPLET}-windres)

# Libraries and headers come from the mingw-w64 packages and from what
# tools/build-windows-deps.sh builds or copies for this target.
get_filename_component(QUORVANE_THIRDPARTY_DIR
    "${CMAKE_CURRENT_LIST_DIR}/../../build/thirdparty-${QUORVANE_MINGW_TRIPLET}" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${QUORVANE_MINGW_TRIPLET} ${QUORVANE_THIRDPARTY_DIR})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${QUORVANE_THIRDPARTY_DIR}/include)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${QUORVANE_THIRDPARTY_DIR}/include)

# Everything is linked statically, so the programs and the plug-in need nothing
# but the system's own DLLs.
set(QUORVANE_MINGW_STATIC_LINKING "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT ${QUORVANE_MINGW_STATIC_LINKING})
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${QUORVANE_MINGW_STATIC_LINKING})
set(CMAKE_MODULE_LINKER_FLAGS_INIT ${QUORVANE_MINGW_STATIC_LINKING})

# Tests run under Wine; they are listed when they run rather than while building,
# so a build needs no Wine.
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../../tools/wine-run.sh" ABSOLUTE)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
