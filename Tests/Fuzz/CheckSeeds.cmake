# Runs one fuzz target's seed writer into a scratch folder and fails when a seed it writes is missing
# from the committed corpus or differs from it: the corpus must start fuzzing from what the engine
# really stores today.
#   cmake -DWRITER=<seed writer> [-DTARGET=<target name>] -DCORPUS=<committed corpus folder> -DSCRATCH=<folder>
#         -P CheckSeeds.cmake
# TARGET, when given, goes before the folder (the writers' shared executable takes the target's name).
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${WRITER} ${TARGET} ${SCRATCH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${WRITER} ${TARGET} could not write its seeds (exit ${status})")
endif()
file(GLOB written RELATIVE ${SCRATCH} ${SCRATCH}/*)
if(NOT written)
    message(FATAL_ERROR "${WRITER} ${TARGET} wrote no seeds")
endif()
set(stale "")
foreach(seed IN LISTS written)
    if(NOT EXISTS ${CORPUS}/${seed})
        list(APPEND stale "${seed} (missing)")
        continue()
    endif()
    file(SHA256 ${SCRATCH}/${seed} fresh)
    file(SHA256 ${CORPUS}/${seed} committed)
    if(NOT fresh STREQUAL committed)
        list(APPEND stale "${seed} (differs)")
    endif()
endforeach()
if(stale)
    message(FATAL_ERROR "${CORPUS} is out of date with its seed writer: ${stale}; run the writer into that folder and commit the seeds")
endif()
