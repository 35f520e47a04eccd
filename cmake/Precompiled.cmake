# Precompiled headers. Most of a build's time is the compiler reading the same
# third-party headers in every source (the JSON library, fmt, GLM, GoogleTest and
# the standard library): two headers are precompiled once per build, one for the
# tests and one for everything else, and every target reuses them. A source still
# includes what it uses; with the precompiled header unusable (other flags) GCC
# reads the headers as text, so nothing but speed depends on it.
#
# IRONHORSE_PCH=OFF builds without them (to check that every source includes
# what it needs).

option(IRONHORSE_PCH "Precompile the common third-party headers" ON)

set(IH_PCH_BASE
  <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional> <set>
  <string> <string_view> <unordered_map> <utility> <vector>
  <fmt/format.h> <glm/glm.hpp> <glm/gtc/quaternion.hpp> <nlohmann/json.hpp>)

# Targets whose sources must see exactly their own includes: the header check
# compiles each header alone, the fuzz target has its own instrumentation. The
# desktop front end's targets are left out below.
set(IH_PCH_SKIP ih_header_check fuzz_scene_loader)

function(ih_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    ih_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(ih_precompile_headers)
  if(NOT IRONHORSE_PCH)
    return()
  endif()
  set(stub ${PROJECT_BINARY_DIR}/pch_stub.cpp)
  file(WRITE ${stub} "// The precompiled headers' own target.\n")
  add_library(ih_pch_base OBJECT ${stub})
  target_link_libraries(ih_pch_base PRIVATE ironhorse_warnings nlohmann_json::nlohmann_json glm::glm fmt::fmt)
  target_precompile_headers(ih_pch_base PRIVATE ${IH_PCH_BASE})
  add_library(ih_pch_tests OBJECT ${stub})
  target_link_libraries(ih_pch_tests PRIVATE ironhorse_warnings nlohmann_json::nlohmann_json glm::glm fmt::fmt
                                              GTest::gtest)
  target_precompile_headers(ih_pch_tests PRIVATE ${IH_PCH_BASE} <gtest/gtest.h>)

  ih_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(t ${targets})
    if(t IN_LIST IH_PCH_SKIP OR t MATCHES "^ih_pch_")
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    # The display and audio libraries bring definitions of their own
    # (_REENTRANT, _DEFAULT_SOURCE) that a shared header was not compiled with.
    if(libs MATCHES "SDL|ih_desktop|PkgConfig::")
      continue()
    endif()
    # The tests' header goes to the test programs only: they may be built with
    # other flags than the rest (IRONHORSE_TEST_OPT), and a header precompiled
    # with other flags must not reach a source.
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    set(base ih_pch_base)
    if(libs MATCHES "GTest::|gtest|ih_test_" AND rel MATCHES "^tests(/|$)")
      set(base ih_pch_tests)
    endif()
    # The reused header was compiled for the other target: its include paths and
    # options must reach this one too.
    target_link_libraries(${t} PRIVATE nlohmann_json::nlohmann_json glm::glm fmt::fmt)
    if(base STREQUAL ih_pch_tests)
      target_link_libraries(${t} PRIVATE GTest::gtest)
    endif()
    target_precompile_headers(${t} REUSE_FROM ${base})
  endforeach()
endfunction()
