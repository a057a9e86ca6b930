# Runs the artwork generator twice and fails when the two runs differ in any
# byte, or when the data compiled into the plug-in is not what the generator
# draws today.
#   cmake -DGENERATOR=... -DFONT=... -DWORK=... -DEMBEDDED=.../ArtworkData.cpp -P CheckDeterminism.cmake
file(REMOVE_RECURSE "${WORK}")
foreach(run a b)
    execute_process(
        COMMAND "${GENERATOR}" --font "${FONT}" --png "${WORK}/${run}/png" --embed "${WORK}/${run}/embedded"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "artwork generator run ${run} failed: ${result}")
    endif()
endforeach()

file(GLOB images RELATIVE "${WORK}/a/png" "${WORK}/a/png/*.png")
list(LENGTH images count)
if(NOT count EQUAL 68)
    message(FATAL_ERROR "expected 68 images, the generator wrote ${count}")
endif()

foreach(name IN LISTS images ITEMS ../embedded/ArtworkData.cpp ../embedded/ArtworkData.h)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/a/png/${name}" "${WORK}/b/png/${name}"
                    RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "two generator runs differ in ${name}")
    endif()
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/a/embedded/ArtworkData.cpp" "${EMBEDDED}"
                RESULT_VARIABLE stale)
if(stale)
    message(FATAL_ERROR "the embedded artwork (${EMBEDDED}) is not what the generator draws now")
endif()
file(REMOVE_RECURSE "${WORK}")
