# Tests of the processor through C++ calls, and of the plug-in as hosts see it:
# the real Quorvane.so loaded through JUCE's VST 2.4 hosting, and the bundled host.
# Cross-built tests run under Wine, which shows the build machine's files as drive Z:.
set(QUORVANE_TEST_DRIVE "")

if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(QUORVANE_TEST_DRIVE "Z:")
endif()

file(GLOB_RECURSE QUORVANE_PROCESSOR_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/processor/*.cpp)
list(APPEND QUORVANE_PROCESSOR_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/support/JuceTestEnvironment.cpp)

add_executable(quorvane_processor_tests ${QUORVANE_PROCESSOR_TEST_SOURCES})
# The processor's JUCE configuration without compiling JUCE a second time.
target_include_directories(quorvane_processor_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
    $<TARGET_PROPERTY:Quorvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(quorvane_processor_tests PRIVATE $<TARGET_PROPERTY:Quorvane,COMPILE_DEFINITIONS>)
# The committed reference renders that the processor's sound is compared with.
target_compile_definitions(quorvane_processor_tests PRIVATE
    QUORVANE_REFERENCE_RENDER_FOLDER="${QUORVANE_TEST_DRIVE}${CMAKE_CURRENT_SOURCE_DIR}/processor/references")
target_link_libraries(quorvane_processor_tests PRIVATE Quorvane quorvane_engine quorvane_bankgen GTest::gtest GTest::gtest_main)
quorvane_warnings(quorvane_processor_tests)
gtest_discover_tests(quorvane_processor_tests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS processor)

# Two libraries that are not working plug-ins, for the host's error paths.
add_library(quorvane_fixture_not_a_plugin MODULE host/fixtures/NotAPlugin.cpp)
add_library(quorvane_fixture_refusing_plugin MODULE host/fixtures/RefusingPlugin.cpp)
target_include_directories(quorvane_fixture_refusing_plugin PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/vst2)

file(GLOB QUORVANE_HOST_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/host/*.cpp)

add_executable(quorvane_host_tests ${QUORVANE_HOST_TEST_SOURCES})
target_include_directories(quorvane_host_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src/platform/vst2)
target_link_libraries(quorvane_host_tests PRIVATE quorvane_hostlib GTest::gtest GTest::gtest_main)

target_compile_definitions(quorvane_host_tests PRIVATE
    QUORVANE_PLUGIN_PATH="${QUORVANE_TEST_DRIVE}$<TARGET_FILE:Quorvane_VST>"
    QUORVANE_HOST_PATH="${QUORVANE_TEST_DRIVE}$<TARGET_FILE:quorvane-host>"
    QUORVANE_NOT_A_PLUGIN_PATH="${QUORVANE_TEST_DRIVE}$<TARGET_FILE:quorvane_fixture_not_a_plugin>"
    QUORVANE_REFUSING_PLUGIN_PATH="${QUORVANE_TEST_DRIVE}$<TARGET_FILE:quorvane_fixture_refusing_plugin>")
add_dependencies(quorvane_host_tests Quorvane_VST quorvane-host
    quorvane_fixture_not_a_plugin quorvane_fixture_refusing_plugin)
quorvane_warnings(quorvane_host_tests)
gtest_discover_tests(quorvane_host_tests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS host)

# The heap calls of the real library, counted by a test allocator that stands in for the
# C library's; sanitizers bring allocators of their own.
if(NOT WIN32 AND NOT QUORVANE_SANITIZERS)
    add_executable(quorvane_allocation_tests host/allocation/AudioThreadAllocationTest.cpp host/RawVstHost.cpp)
    target_include_directories(quorvane_allocation_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/host
        ${PROJECT_SOURCE_DIR}/src/platform/vst2)
    target_link_libraries(quorvane_allocation_tests PRIVATE quorvane_engine GTest::gtest GTest::gtest_main ${CMAKE_DL_LIBS})
    target_compile_definitions(quorvane_allocation_tests PRIVATE QUORVANE_PLUGIN_PATH="$<TARGET_FILE:Quorvane_VST>")
    add_dependencies(quorvane_allocation_tests Quorvane_VST)
    quorvane_warnings(quorvane_allocation_tests)
    gtest_discover_tests(quorvane_allocation_tests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS host)
endif()

# The Windows library as a bare Windows system and a host see it, read on the build machine.
if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(QUORVANE_LIBRARY_FORMAT pei-x86-64)
        set(QUORVANE_LIBRARY_EXPORTS VSTPluginMain)
    else()
        set(QUORVANE_LIBRARY_FORMAT pei-i386)
        set(QUORVANE_LIBRARY_EXPORTS "VSTPluginMain;main")
    endif()

    add_test(NAME PluginLibrary.FormatImportsAndExports
        COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:Quorvane_VST> -DOBJDUMP=${CMAKE_OBJDUMP}
            -DFORMAT=${QUORVANE_LIBRARY_FORMAT} "-DEXPORTS=${QUORVANE_LIBRARY_EXPORTS}"
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckWindowsLibrary.cmake)
    set_tests_properties(PluginLibrary.FormatImportsAndExports PROPERTIES LABELS host)
endif()

# Given the folders of the two Windows builds (Release builds), the Linux build also
# compares what their libraries report and render under Wine with its own library's.
set(QUORVANE_WINDOWS_BUILDS "" CACHE STRING "The 64-bit and 32-bit Windows build folders, to compare with")

if(QUORVANE_WINDOWS_BUILDS AND NOT WIN32)
    list(GET QUORVANE_WINDOWS_BUILDS 0 QUORVANE_WINDOWS64_BUILD)
    list(GET QUORVANE_WINDOWS_BUILDS 1 QUORVANE_WINDOWS32_BUILD)
    set(QUORVANE_WINDOWS_PLUGIN_FOLDER src/Quorvane_artefacts/Release/VST)

    add_executable(quorvane_windows_builds_tests host/windows/WindowsBuildsTest.cpp host/ProcessRunner.cpp)
    target_link_libraries(quorvane_windows_builds_tests PRIVATE GTest::gtest GTest::gtest_main)
    target_compile_definitions(quorvane_windows_builds_tests PRIVATE
        QUORVANE_PLUGIN_PATH="$<TARGET_FILE:Quorvane_VST>"
        QUORVANE_HOST_PATH="$<TARGET_FILE:quorvane-host>"
        QUORVANE_WINE_RUN="${PROJECT_SOURCE_DIR}/tools/wine-run.sh"
        QUORVANE_WINDOWS64_HOST="${QUORVANE_WINDOWS64_BUILD}/tools/quorvane-host.exe"
        QUORVANE_WINDOWS64_PLUGIN="${QUORVANE_WINDOWS64_BUILD}/${QUORVANE_WINDOWS_PLUGIN_FOLDER}/Quorvane64.dll"
        QUORVANE_WINDOWS32_HOST="${QUORVANE_WINDOWS32_BUILD}/tools/quorvane-host.exe"
        QUORVANE_WINDOWS32_PLUGIN="${QUORVANE_WINDOWS32_BUILD}/${QUORVANE_WINDOWS_PLUGIN_FOLDER}/Quorvane32.dll")
    add_dependencies(quorvane_windows_builds_tests Quorvane_VST quorvane-host)
    quorvane_warnings(quorvane_windows_builds_tests)
    gtest_discover_tests(quorvane_windows_builds_tests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS windows-builds)
endif()

# The editor opened by a bare host in a window the host makes, as a DAW does: X11 on
# Linux, Win32 in the Windows builds. These need a display and take turns on it, as
# the widget tests do (see GuiTests.cmake); the Windows builds run them under Wine.
file(GLOB QUORVANE_EDITOR_HOST_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/host/editor/*.cpp)

add_executable(quorvane_editor_host_tests ${QUORVANE_EDITOR_HOST_TEST_SOURCES} host/RawVstHost.cpp host/ProcessRunner.cpp)
target_include_directories(quorvane_editor_host_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/host
    ${PROJECT_SOURCE_DIR}/src/platform/vst2)
target_link_libraries(quorvane_editor_host_tests PRIVATE quorvane_hostlib GTest::gtest GTest::gtest_main)
target_compile_definitions(quorvane_editor_host_tests PRIVATE
    QUORVANE_PLUGIN_PATH="${QUORVANE_TEST_DRIVE}$<TARGET_FILE:Quorvane_VST>"
    QUORVANE_HOST_PATH="${QUORVANE_TEST_DRIVE}$<TARGET_FILE:quorvane-host>"
    QUORVANE_SCREENSHOT_FOLDER="${QUORVANE_TEST_DRIVE}${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(quorvane_editor_host_tests Quorvane_VST quorvane-host)
quorvane_warnings(quorvane_editor_host_tests)

if(WIN32)
    target_link_libraries(quorvane_editor_host_tests PRIVATE user32)
else()
    target_link_libraries(quorvane_editor_host_tests PRIVATE X11::X11 X11::Xtst)
    set_property(TARGET quorvane_editor_host_tests PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/with-display.sh)
endif()

gtest_discover_tests(quorvane_editor_host_tests DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS gui RESOURCE_LOCK quorvane_display)
