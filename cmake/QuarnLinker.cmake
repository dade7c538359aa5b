# The linker: QUARN_LINKER=lld (the default when ld.lld is installed) or system. The sanitizer builds
# link about 130 executables of 100-200 MB each; lld links one in about a third of the time and CPU
# GNU ld takes, which is most of a cold build's link time.
find_program(QUARN_LLD ld.lld)
if(QUARN_LLD)
    set(QUARN_DEFAULT_LINKER lld)
else()
    set(QUARN_DEFAULT_LINKER system)
endif()
set(QUARN_LINKER ${QUARN_DEFAULT_LINKER} CACHE STRING "Linker of the executables: lld or system")
if(QUARN_LINKER STREQUAL "lld")
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" QUARN_LINKER_LLD_WORKS)
    if(QUARN_LINKER_LLD_WORKS)
        add_link_options(-fuse-ld=lld)
    else()
        message(STATUS "QUARN_LINKER=lld: the compiler cannot link with lld; linking with the system linker")
    endif()
endif()
