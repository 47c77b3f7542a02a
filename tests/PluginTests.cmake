# Tests of the processor through C++ calls, and of the plug-in as hosts see it:
# the real Quorvane.so loaded through JUCE's VST 2.4 hosting, and the bundled host.
file(GLOB_RECURSE QUORVANE_PROCESSOR_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/processor/*.cpp)

add_executable(quorvane_processor_tests ${QUORVANE_PROCESSOR_TEST_SOURCES})
# The processor's JUCE configuration without compiling JUCE a second time.
target_include_directories(quorvane_processor_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
    $<TARGET_PROPERTY:Quorvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(quorvane_processor_tests PRIVATE $<TARGET_PROPERTY:Quorvane,COMPILE_DEFINITIONS>)
target_link_libraries(quorvane_processor_tests PRIVATE Quorvane quorvane_engine quorvane_bankgen GTest::gtest GTest::gtest_main)
set_source_files_properties(${QUORVANE_PROCESSOR_TEST_SOURCES} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra")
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
    QUORVANE_PLUGIN_PATH="$<TARGET_FILE:Quorvane_VST>"
    QUORVANE_HOST_PATH="$<TARGET_FILE:quorvane-host>"
    QUORVANE_NOT_A_PLUGIN_PATH="$<TARGET_FILE:quorvane_fixture_not_a_plugin>"
    QUORVANE_REFUSING_PLUGIN_PATH="$<TARGET_FILE:quorvane_fixture_refusing_plugin>")
add_dependencies(quorvane_host_tests Quorvane_VST quorvane-host
    quorvane_fixture_not_a_plugin quorvane_fixture_refusing_plugin)
quorvane_warnings(quorvane_host_tests)
gtest_discover_tests(quorvane_host_tests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS host)
