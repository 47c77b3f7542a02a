# Fuzz targets of the document readers (program files, bank files, host state
# chunks, the colour settings file), built with libFuzzer when the tree is
# configured with clang and -DQUORVANE_FUZZ=ON, best together with
# -DQUORVANE_SANITIZERS=address,undefined,fuzzer-no-link so that the processor's
# code is instrumented too. ctest runs each target (label "fuzz") for a fixed number
# of inputs from a fixed seed, starting from the committed seed documents.
option(QUORVANE_FUZZ "Build the fuzz targets of the document readers (clang and libFuzzer)" OFF)
set(QUORVANE_FUZZ_RUNS 20000 CACHE STRING "Inputs each fuzz target runs under ctest")
set(QUORVANE_FUZZ_SEED 1 CACHE STRING "Seed of the fuzz targets' random generator under ctest")

if(QUORVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz targets need clang's libFuzzer: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()

    add_custom_target(quorvane_fuzz_targets)

    foreach(reader ProgramXml BankXml HostState ColourSettings)
        string(TOLOWER ${reader} name)
        set(target quorvane_fuzz_${name})
        set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${name})

        # The settings file is read by a colour table alone; the others need a processor.
        if(reader STREQUAL "ColourSettings")
            add_executable(${target} fuzz/${reader}Fuzzer.cpp)
        else()
            add_executable(${target} fuzz/${reader}Fuzzer.cpp fuzz/FuzzProcessor.cpp)
        endif()
        # The processor's JUCE configuration without compiling JUCE a second time.
        target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz
            $<TARGET_PROPERTY:Quorvane,INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Quorvane,COMPILE_DEFINITIONS>)
        target_link_libraries(${target} PRIVATE Quorvane quorvane_engine)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
        quorvane_warnings(${target})
        add_dependencies(quorvane_fuzz_targets ${target})

        add_test(NAME fuzz_${name}
            COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${target}> -DSEEDS=${seeds}
                -DCORPUS=${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus/${name}
                -DRUNS=${QUORVANE_FUZZ_RUNS} -DSEED=${QUORVANE_FUZZ_SEED}
                -P ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/RunFuzzer.cmake)
        set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 1800)
    endforeach()
endif()
