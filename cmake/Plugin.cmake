# The plug-in: JUCE's VST 2.4 wrapper around the processor, editor and panels.
if(WIN32)
    include(${PROJECT_SOURCE_DIR}/cmake/WindowsJuce.cmake)
else()
    find_package(JUCE 7.0.5 CONFIG REQUIRED)
endif()

juce_set_vst2_sdk_path(${PROJECT_SOURCE_DIR}/src/platform/vst2)

juce_add_plugin(Quorvane
    PRODUCT_NAME "Quorvane"
    COMPANY_NAME "Druvessa, LLC"
    VERSION 1.0.0
    PLUGIN_MANUFACTURER_CODE Druv
    PLUGIN_CODE QRVN
    FORMATS VST
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST2_CATEGORY kPlugCategSynth
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB_RECURSE QUORVANE_PLUGIN_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/processor/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/look/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/panels/*.cpp)
list(FILTER QUORVANE_PLUGIN_SOURCES EXCLUDE REGEX ".*/VstEntryPoint\\.cpp$")

target_sources(Quorvane PRIVATE ${QUORVANE_PLUGIN_SOURCES})
target_include_directories(Quorvane PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

target_compile_definitions(Quorvane
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0)

# Sanitizer builds also report every failed JUCE assertion on standard error, where
# the tests that open the editor through the plug-in's library look for them.
if(QUORVANE_SANITIZERS)
    target_compile_definitions(Quorvane PUBLIC JUCE_LOG_ASSERTIONS=1)
endif()

target_link_libraries(Quorvane
    PRIVATE
        quorvane_engine
        juce::juce_audio_processors
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags)

include(${PROJECT_SOURCE_DIR}/cmake/Resources.cmake)

quorvane_warnings(Quorvane SOURCES ${QUORVANE_PLUGIN_SOURCES})

# The entry point filters a few of the wrapper's answers before the host sees
# them, so JUCE's own entry point is renamed and kept private to the library.
target_compile_definitions(Quorvane_VST PRIVATE VSTPluginMain=juceVSTPluginMain)
target_sources(Quorvane_VST PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/processor/VstEntryPoint.cpp)
quorvane_warnings(Quorvane_VST SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/processor/VstEntryPoint.cpp)
set_target_properties(Quorvane_VST PROPERTIES PREFIX "")

if(WIN32)
    # Quorvane64.dll or Quorvane32.dll, the same instrument for either kind of host.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(QUORVANE_WINDOWS_BITS 64)
    else()
        set(QUORVANE_WINDOWS_BITS 32)
    endif()

    set(QUORVANE_EXPORTS_FILE ${PROJECT_SOURCE_DIR}/cmake/vst-exports-win${QUORVANE_WINDOWS_BITS}.def)
    target_sources(Quorvane_VST PRIVATE ${QUORVANE_EXPORTS_FILE})
    set_target_properties(Quorvane_VST PROPERTIES
        OUTPUT_NAME Quorvane${QUORVANE_WINDOWS_BITS}
        LINK_DEPENDS ${QUORVANE_EXPORTS_FILE})
    target_link_libraries(Quorvane PRIVATE quorvane_image_codecs)

    # The wrapper marks its entry point __declspec (dllexport), which the exports
    # file cannot take back; compiled without that attribute, it stays private.
    get_target_property(QUORVANE_JUCE_MODULE_ROOT juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set_source_files_properties(${QUORVANE_JUCE_MODULE_ROOT}/juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp
        PROPERTIES COMPILE_DEFINITIONS "dllexport=used")
else()
    target_link_options(Quorvane_VST PRIVATE "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/vst-exports.map")
    set_target_properties(Quorvane_VST PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/vst-exports.map)
endif()
