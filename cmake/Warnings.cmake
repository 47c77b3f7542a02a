# Our own targets are built -Wall -Wextra clean; third-party code keeps its own.
function(quorvane_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
