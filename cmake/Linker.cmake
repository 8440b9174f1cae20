# Included before project(): the compiler check links a test program, and clang's message for a
# missing linker named by -fuse-ld ("invalid linker name") says nothing about how to get it.
foreach(flags IN ITEMS "${CMAKE_EXE_LINKER_FLAGS}" "${CMAKE_SHARED_LINKER_FLAGS}")
  if(flags MATCHES "-fuse-ld=([^ ]+)")
    set(linker "${CMAKE_MATCH_1}")
    if(NOT IS_ABSOLUTE "${linker}")
      set(linker "ld.${linker}")
    endif()
    find_program(_ludo_linker NAMES "${linker}" NO_CACHE)
    if(NOT _ludo_linker)
      message(FATAL_ERROR "the linker flags name ${CMAKE_MATCH_1} (${linker}), which is not "
                          "installed: run scripts/setup.")
    endif()
  endif()
endforeach()
