# Tests of the editor's widgets, drawn and clicked on a display: the test's main thread
# is JUCE's message thread, mouse input goes through a real window's peer, and the
# loop may be pumped (modal loops are permitted here only, so JUCE is compiled into
# the test itself with that setting). Without a display each test runs under its own
# virtual X server; the tests take turns, since xvfb-run's choice of a free display
# number is not safe against another starting at once. The Windows builds leave them
# out: they would compile JUCE once more for each, and Wine adds nothing to what they
# check of the controls.
file(GLOB_RECURSE QUORVANE_GUI_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gui/*.cpp)
file(GLOB_RECURSE QUORVANE_WIDGET_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/editor/*.cpp
    ${PROJECT_SOURCE_DIR}/src/look/*.cpp
    ${PROJECT_SOURCE_DIR}/src/panels/*.cpp)

# The editor is tested on the real processor, compiled here with the tests' JUCE.
file(GLOB_RECURSE QUORVANE_GUI_PROCESSOR_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/processor/*.cpp)
list(FILTER QUORVANE_GUI_PROCESSOR_SOURCES EXCLUDE REGEX ".*/VstEntryPoint\\.cpp$")

find_package(X11 REQUIRED)

add_executable(quorvane_gui_tests
    ${QUORVANE_GUI_TEST_SOURCES}
    ${QUORVANE_WIDGET_SOURCES}
    ${QUORVANE_GUI_PROCESSOR_SOURCES})
target_include_directories(quorvane_gui_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(quorvane_gui_tests PRIVATE
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)
target_link_libraries(quorvane_gui_tests PRIVATE
    quorvane_engine
    quorvane_fonts
    quorvane_factory_banks
    juce::juce_audio_processors
    juce::juce_gui_extra
    juce::juce_recommended_config_flags
    GTest::gtest
    X11::X11
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
quorvane_warnings(quorvane_gui_tests SOURCES ${QUORVANE_GUI_TEST_SOURCES})
set_property(TARGET quorvane_gui_tests PROPERTY JOB_POOL_COMPILE juce_modules)
set_property(TARGET quorvane_gui_tests PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/with-display.sh)
gtest_discover_tests(quorvane_gui_tests DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS gui RESOURCE_LOCK quorvane_display)
