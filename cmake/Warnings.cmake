# Our own code is built -Wall -Wextra clean; third-party code keeps its own settings.
# With QUORVANE_WARNINGS_AS_ERRORS (as CI builds) a warning in our code fails the build.
option(QUORVANE_WARNINGS_AS_ERRORS "Treat warnings in our own code as errors" OFF)

set(QUORVANE_WARNING_OPTIONS -Wall -Wextra)

if(QUORVANE_WARNINGS_AS_ERRORS)
    list(APPEND QUORVANE_WARNING_OPTIONS -Werror)
endif()

# quorvane_warnings(target): every source of the target is ours.
# quorvane_warnings(target SOURCES file...): only the files given are, in a target that
# also compiles third-party sources (JUCE's modules); other options of the files stay.
function(quorvane_warnings target)
    cmake_parse_arguments(PARSE_ARGV 1 QUORVANE "" "" "SOURCES")

    if(QUORVANE_SOURCES)
        set_property(SOURCE ${QUORVANE_SOURCES} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${QUORVANE_WARNING_OPTIONS})
    else()
        target_compile_options(${target} PRIVATE ${QUORVANE_WARNING_OPTIONS})
    endif()
endfunction()
