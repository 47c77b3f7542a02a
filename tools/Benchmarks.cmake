# Benchmarks of the plug-in's processor. They print their figures and never fail on
# them; ctest runs each once, so that the figures show in a verbose test run.
add_executable(quorvane-construction-benchmark benchmark/ConstructionBenchmark.cpp)
# The processor's JUCE configuration without compiling JUCE a second time.
target_include_directories(quorvane-construction-benchmark PRIVATE $<TARGET_PROPERTY:Quorvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(quorvane-construction-benchmark PRIVATE $<TARGET_PROPERTY:Quorvane,COMPILE_DEFINITIONS>)
target_link_libraries(quorvane-construction-benchmark PRIVATE Quorvane quorvane_engine)
quorvane_warnings(quorvane-construction-benchmark)

add_test(NAME construction_benchmark COMMAND quorvane-construction-benchmark)
set_tests_properties(construction_benchmark PROPERTIES LABELS benchmark)
