# quarn_thread_tests(<area> <test files...>)
# A small test executable, <area>ThreadTests, of just the tests the test script runs again under
# ThreadSanitizer: the listed test files (from the repository root) with the support sources of
# their Tests folders (every source there not named *Tests.cpp), linked and compiled as <area>Tests
# is (its libraries, link options and definitions). A listed support source (another area's fixture)
# comes alone, as <area>Tests takes it: the other sources of its folder would set up a second test
# environment beside the area's own, registering every script class twice. The ThreadSanitizer build makes these in place of
# the whole test executables, whose other tests it would never run. Left out of the default build;
# scripts/test checks that each one holds every test its filter names in <area>Tests, so a test
# added to another file is not missed.
function(quarn_thread_tests AREA)
    if(NOT TARGET ${AREA}Tests)
        return()
    endif()
    set(sources "")
    set(folders "")
    foreach(test IN LISTS ARGN)
        list(APPEND sources ${PROJECT_SOURCE_DIR}/${test})
        if(test MATCHES "Tests\\.cpp$")
            get_filename_component(folder ${PROJECT_SOURCE_DIR}/${test} DIRECTORY)
            list(APPEND folders ${folder})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    foreach(folder IN LISTS folders)
        file(GLOB_RECURSE support CONFIGURE_DEPENDS ${folder}/*.cpp)
        list(FILTER support EXCLUDE REGEX "Tests\\.cpp$")
        list(APPEND sources ${support})
    endforeach()
    add_executable(${AREA}ThreadTests EXCLUDE_FROM_ALL ${sources})
    get_target_property(libraries ${AREA}Tests LINK_LIBRARIES)
    target_link_libraries(${AREA}ThreadTests PRIVATE ${libraries})
    # The area's own link options and definitions too (the allocation recorder's wrapped entry points).
    get_target_property(options ${AREA}Tests LINK_OPTIONS)
    if(options)
        target_link_options(${AREA}ThreadTests PRIVATE ${options})
    endif()
    get_target_property(definitions ${AREA}Tests COMPILE_DEFINITIONS)
    if(definitions)
        target_compile_definitions(${AREA}ThreadTests PRIVATE ${definitions})
    endif()
    quarn_test_options(${AREA}ThreadTests)
    set_target_properties(${AREA}ThreadTests PROPERTIES UNITY_BUILD ${QUARN_UNITY} UNITY_BUILD_BATCH_SIZE ${QUARN_UNITY_BATCH_SIZE}
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
