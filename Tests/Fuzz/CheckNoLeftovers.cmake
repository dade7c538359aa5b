# Replays one fuzz target's corpus with TMPDIR on a scratch folder and fails when the replay leaves
# anything there: a target that writes files cleans up after itself, or each run leaves a folder.
#   cmake -DREPLAY=<FuzzReplay> -DTARGET=<target name> -DCORPUS=<corpus folder> -DSCRATCH=<folder> -P CheckNoLeftovers.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(ENV{TMPDIR} ${SCRATCH})
execute_process(COMMAND ${REPLAY} ${TARGET} ${CORPUS} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${REPLAY} ${TARGET} failed (exit ${status})")
endif()
file(GLOB left RELATIVE ${SCRATCH} ${SCRATCH}/*)
file(REMOVE_RECURSE ${SCRATCH})
if(left)
    message(FATAL_ERROR "${TARGET} left ${left} in its temp folder")
endif()
