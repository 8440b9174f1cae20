# Configure-time checks of the tools the build calls besides the compiler.
#
# With link-time optimisation, clang writes LLVM bitcode into its objects, and only the archiver
# (and ranlib) of the same LLVM version can index them: LLVM 14's llvm-ar, which Debian's `llvm`
# package puts first on the PATH, refuses clang 16's bitcode in the middle of the build. So the
# archiver is resolved to a full path here and its LLVM version compared with the compiler's; a
# mismatch stops the configure step with the fix, instead of the build at its first library.

# Resolves a tool named by a cache variable (a bare name or a path) to a full path, or stops.
function(ludo_resolve_tool var)
  set(value "${${var}}")
  if(value STREQUAL "" OR value MATCHES "-NOTFOUND$")
    return()
  endif()
  if(NOT IS_ABSOLUTE "${value}")
    find_program(_ludo_tool_path NAMES "${value}" NO_CACHE)
    if(NOT _ludo_tool_path)
      message(FATAL_ERROR "${var} names '${value}', which is not installed: run scripts/setup "
                          "(it installs the LLVM tools matching the compiler).")
    endif()
    set(${var} "${_ludo_tool_path}" CACHE FILEPATH "" FORCE)
  endif()
endfunction()

# The LLVM major version an llvm tool reports ("LLVM version 16.0.6"), or "" for another tool.
function(ludo_llvm_major tool out)
  execute_process(COMMAND "${tool}" --version OUTPUT_VARIABLE text ERROR_QUIET RESULT_VARIABLE rc)
  set(${out} "" PARENT_SCOPE)
  if(rc EQUAL 0 AND text MATCHES "LLVM version ([0-9]+)\\.")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

foreach(v CMAKE_AR CMAKE_RANLIB CMAKE_CXX_COMPILER_AR CMAKE_CXX_COMPILER_RANLIB
          CMAKE_C_COMPILER_AR CMAKE_C_COMPILER_RANLIB)
  ludo_resolve_tool(${v})
endforeach()

if(CMAKE_INTERPROCEDURAL_OPTIMIZATION AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  string(REGEX MATCH "^[0-9]+" compiler_major "${CMAKE_CXX_COMPILER_VERSION}")
  # With link-time optimisation CMake archives through the compiler's own AR/RANLIB variables.
  foreach(v CMAKE_CXX_COMPILER_AR CMAKE_CXX_COMPILER_RANLIB CMAKE_C_COMPILER_AR
            CMAKE_C_COMPILER_RANLIB CMAKE_AR CMAKE_RANLIB)
    set(tool "${${v}}")
    if(tool STREQUAL "" OR tool MATCHES "-NOTFOUND$")
      message(FATAL_ERROR "link-time optimisation is on but ${v} is not set: configure with the "
                          "presets (cmake --preset default), which name llvm-ar-${compiler_major}.")
    endif()
    ludo_llvm_major("${tool}" tool_major)
    if(NOT tool_major STREQUAL compiler_major)
      if(tool_major STREQUAL "")
        set(tool_major "not LLVM")
      else()
        set(tool_major "LLVM ${tool_major}")
      endif()
      message(FATAL_ERROR "${v} is ${tool} (${tool_major}) but the compiler is clang "
                          "${CMAKE_CXX_COMPILER_VERSION}: with link-time optimisation the archiver "
                          "must be the compiler's own LLVM version. Run scripts/setup (it installs "
                          "llvm-${compiler_major}) and configure with the presets, or set ${v} to "
                          "llvm-ar-${compiler_major} / llvm-ranlib-${compiler_major}.")
    endif()
  endforeach()
endif()
