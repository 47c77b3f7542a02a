# Benchmarks of the plug-in. They print their figures and never fail on
# them; ctest runs each once, so that the figures show in a verbose test run.
add_executable(quorvane-construction-benchmark benchmark/ConstructionBenchmark.cpp)
# The processor's JUCE configuration without compiling JUCE a second time.
target_include_directories(quorvane-construction-benchmark PRIVATE ${PROJECT_SOURCE_DIR}/tests
    $<TARGET_PROPERTY:Quorvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(quorvane-construction-benchmark PRIVATE $<TARGET_PROPERTY:Quorvane,COMPILE_DEFINITIONS>)
if(NOT QUORVANE_SANITIZERS)
    target_compile_definitions(quorvane-construction-benchmark PRIVATE QUORVANE_COUNT_HEAP_CALLS=1)
endif()
target_link_libraries(quorvane-construction-benchmark PRIVATE Quorvane quorvane_engine)
quorvane_warnings(quorvane-construction-benchmark)

add_test(NAME construction_benchmark COMMAND quorvane-construction-benchmark)
set_tests_properties(construction_benchmark PROPERTIES LABELS benchmark)

# The editor's skin: the look-and-feel and the whole image set, built and redrawn.
add_executable(quorvane-skin-benchmark benchmark/SkinBenchmark.cpp)
target_include_directories(quorvane-skin-benchmark PRIVATE $<TARGET_PROPERTY:Quorvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(quorvane-skin-benchmark PRIVATE $<TARGET_PROPERTY:Quorvane,COMPILE_DEFINITIONS>)
target_link_libraries(quorvane-skin-benchmark PRIVATE Quorvane)
quorvane_warnings(quorvane-skin-benchmark)

add_test(NAME skin_benchmark COMMAND quorvane-skin-benchmark)
set_tests_properties(skin_benchmark PROPERTIES LABELS benchmark)

# The engine's render benchmark (Google Benchmark): CPU time per voice-sample for the
# default and a heavy patch, and the speed-up with eight voice groups.
find_package(benchmark REQUIRED)

add_executable(quorvane-voice-benchmark benchmark/VoiceBenchmark.cpp)
target_link_libraries(quorvane-voice-benchmark PRIVATE quorvane_engine benchmark::benchmark)
quorvane_warnings(quorvane-voice-benchmark)

add_test(NAME voice_benchmark COMMAND quorvane-voice-benchmark --benchmark_min_time=0.2)
set_tests_properties(voice_benchmark PROPERTIES LABELS benchmark)

# The render benchmark: per program of a fixed table and for 1, 8 and 16 held notes,
# the processor's cost on one voice group and on the default number of groups, small
# host blocks and idling; and the same for any VST 2.4 plug-in named on its command
# line, loaded through the VST interface by the tests' raw host.
add_executable(quorvane-render-benchmark benchmark/RenderBenchmark.cpp ${PROJECT_SOURCE_DIR}/tests/host/RawVstHost.cpp)
target_include_directories(quorvane-render-benchmark PRIVATE ${PROJECT_SOURCE_DIR}/tests
    ${PROJECT_SOURCE_DIR}/src/platform/vst2 $<TARGET_PROPERTY:Quorvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(quorvane-render-benchmark PRIVATE $<TARGET_PROPERTY:Quorvane,COMPILE_DEFINITIONS>)
target_link_libraries(quorvane-render-benchmark PRIVATE Quorvane quorvane_engine ${CMAKE_DL_LIBS})
quorvane_warnings(quorvane-render-benchmark)

add_test(NAME render_benchmark
    COMMAND quorvane-render-benchmark --seconds 0.2 --rounds 1 $<TARGET_FILE:Quorvane_VST>)
set_tests_properties(render_benchmark PROPERTIES LABELS benchmark)

# The editor opened by the tests' raw host in a window of its own, on a display: the
# time to its first frame and the processor time it takes while idle.
add_executable(quorvane-editor-benchmark benchmark/EditorBenchmark.cpp
    ${PROJECT_SOURCE_DIR}/tests/host/RawVstHost.cpp ${PROJECT_SOURCE_DIR}/tests/host/editor/EditorWindow.cpp)
target_include_directories(quorvane-editor-benchmark PRIVATE ${PROJECT_SOURCE_DIR}/tests/host
    ${PROJECT_SOURCE_DIR}/tests/host/editor ${PROJECT_SOURCE_DIR}/src/platform/vst2)
find_package(X11 REQUIRED)
target_link_libraries(quorvane-editor-benchmark PRIVATE quorvane_hostlib X11::X11 X11::Xtst)
quorvane_warnings(quorvane-editor-benchmark)

add_test(NAME editor_benchmark
    COMMAND ${PROJECT_SOURCE_DIR}/tools/with-display.sh $<TARGET_FILE:quorvane-editor-benchmark> $<TARGET_FILE:Quorvane_VST>)
set_tests_properties(editor_benchmark PROPERTIES LABELS benchmark RESOURCE_LOCK quorvane_display)

# Host automation from another thread against the audio thread's locks: the blocks that
# come out silent per 100,000 and the time each kind of call takes, through the VST
# interface.
find_package(Threads REQUIRED)
add_executable(quorvane-lock-benchmark benchmark/LockBenchmark.cpp ${PROJECT_SOURCE_DIR}/tests/host/RawVstHost.cpp)
target_include_directories(quorvane-lock-benchmark PRIVATE ${PROJECT_SOURCE_DIR}/tests
    ${PROJECT_SOURCE_DIR}/src/platform/vst2 $<TARGET_PROPERTY:Quorvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(quorvane-lock-benchmark PRIVATE $<TARGET_PROPERTY:Quorvane,COMPILE_DEFINITIONS>)
if(NOT QUORVANE_SANITIZERS)
    target_compile_definitions(quorvane-lock-benchmark PRIVATE QUORVANE_COUNT_HEAP_CALLS=1)
endif()
target_link_libraries(quorvane-lock-benchmark PRIVATE Quorvane quorvane_engine ${CMAKE_DL_LIBS} Threads::Threads)
quorvane_warnings(quorvane-lock-benchmark)

add_test(NAME lock_benchmark COMMAND quorvane-lock-benchmark --seconds 0.3 $<TARGET_FILE:Quorvane_VST>)
set_tests_properties(lock_benchmark PROPERTIES LABELS benchmark)
