# Shared helpers for the module CMakeLists files.

set(LUDO_ROOT ${CMAKE_SOURCE_DIR})

# Warnings for project code only.
function(ludo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# ludo_library(NAME DIRS dir... [DEPS target...] [NO_UNITY] [NO_PCH])
# Builds every .cpp in the given folders (relative to the source root, not recursive) into a
# static library. New files are picked up at the next build (CONFIGURE_DEPENDS).
function(ludo_library name)
  cmake_parse_arguments(L "NO_UNITY;NO_PCH" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(d IN LISTS L_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${LUDO_ROOT}/${d}/*.cpp)
    list(APPEND sources ${s})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${LUDO_ROOT})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    ludo_warnings(${name})
    if(NOT L_NO_UNITY)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
    if(NOT L_NO_PCH)
      target_precompile_headers(${name} REUSE_FROM ludo_pch)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${LUDO_ROOT})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# ludo_executable(NAME SOURCES file... DEPS target...)
function(ludo_executable name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${L_SOURCES})
  target_link_libraries(${name} PRIVATE ${L_DEPS})
  ludo_warnings(${name})
endfunction()

# ludo_test(NAME DIRS dir... DEPS target...): one GoogleTest executable per test folder.
function(ludo_test name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(d IN LISTS L_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${LUDO_ROOT}/${d}/*.cpp)
    list(APPEND sources ${s})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${L_DEPS} GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${LUDO_ROOT})
  ludo_warnings(${name})
  target_compile_definitions(${name} PRIVATE LUDO_SOURCE_DIR="${LUDO_ROOT}" LUDO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# Precompiled header shared by the light libraries: std headers and nlohmann/json.
add_library(ludo_pch STATIC ${LUDO_ROOT}/cmake/pch.cpp)
target_link_libraries(ludo_pch PUBLIC nlohmann_json::nlohmann_json)
target_precompile_headers(ludo_pch PUBLIC
  <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory> <optional> <string>
  <string_view> <unordered_map> <utility> <variant> <vector> <nlohmann/json.hpp>)
