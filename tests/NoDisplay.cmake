cmake_minimum_required(VERSION 3.25)

# With no X server to be had (no Xvfb on the PATH, DISPLAY unset) the display scripts
# must fail and name Xvfb, not run the command without a display.
#
# ctest runs it as: cmake -DSCRIPTS_DIR=<scripts> -P NoDisplay.cmake.

find_program(BASH bash REQUIRED)
set(marker "${CMAKE_CURRENT_BINARY_DIR}/no-display-ran")

foreach(script private-display.sh with-display.sh)
    file(REMOVE "${marker}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY PATH=/nonexistent
                "${BASH}" "${SCRIPTS_DIR}/${script}" "${CMAKE_COMMAND}" -E touch "${marker}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)

    if(result EQUAL 0 OR EXISTS "${marker}")
        message(SEND_ERROR "${script} ran the command without a display (exit ${result}): ${output}")
    elseif(NOT output MATCHES "Xvfb")
        message(SEND_ERROR "${script} failed without naming Xvfb: ${output}")
    endif()
endforeach()

file(REMOVE "${marker}")
