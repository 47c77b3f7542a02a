# Tests of the look-and-feel, the colour table with its settings file and the image set.
# They draw into software images only and need no display.
file(GLOB_RECURSE QUORVANE_LOOK_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/look/*.cpp)
list(APPEND QUORVANE_LOOK_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/support/JuceTestEnvironment.cpp)

add_executable(quorvane_look_tests ${QUORVANE_LOOK_TEST_SOURCES})
# The plug-in's JUCE configuration without compiling JUCE a second time.
target_include_directories(quorvane_look_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
    $<TARGET_PROPERTY:Quorvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(quorvane_look_tests PRIVATE $<TARGET_PROPERTY:Quorvane,COMPILE_DEFINITIONS>)
target_link_libraries(quorvane_look_tests PRIVATE Quorvane GTest::gtest GTest::gtest_main)
set_source_files_properties(${QUORVANE_LOOK_TEST_SOURCES} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra")
gtest_discover_tests(quorvane_look_tests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS look)
