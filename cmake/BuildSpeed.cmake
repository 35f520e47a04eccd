# Compile-time options for the test programs and the libraries, measured on CI's
# two cores (README). Each walks every target of the tree once at the end of
# the top-level CMakeLists.txt, so a new test program or library needs nothing.
#
# IRONHORSE_UNITY_TESTS  test programs compiled a batch of sources at a time:
#                        GoogleTest's and the JSON library's templates are then
#                        instantiated once a batch rather than once a source.
# IRONHORSE_UNITY_LIBS   the same for the engine's and the game's libraries.
# IRONHORSE_TEST_OPT     the optimisation of the test programs' own sources in
#                        an optimised build (empty: the build type's).
#
# A unity batch is one translation unit, so two sources of one target may not
# both define a file-local name (an anonymous-namespace helper or constant of
# the same name); a source that must stay alone sets SKIP_UNITY_BUILD_INCLUSION.

option(IRONHORSE_UNITY_TESTS "Compile the test programs in unity batches" OFF)
option(IRONHORSE_UNITY_LIBS "Compile the engine and game libraries in unity batches" OFF)
set(IRONHORSE_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
set(IRONHORSE_TEST_OPT "" CACHE STRING "Optimisation flag for the test programs (e.g. -O1)")

# Sources that define file-local names another source of their program defines
# too: each mode's plays register the same way (kHud, kPanel, playLevel, ...).
set(IH_UNITY_ALONE "tests/desktop/[A-Za-z]+Plays\\.cpp$" "tests/engine/spline/SplineFollowerTest\\.cpp$")

function(ih_tune_targets)
  ih_collect_targets(${PROJECT_SOURCE_DIR} targets)
  # The tests' precompiled header is built with the tests' own flags.
  if(TARGET ih_pch_tests AND NOT IRONHORSE_TEST_OPT STREQUAL "" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(ih_pch_tests PRIVATE ${IRONHORSE_TEST_OPT})
  endif()
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR t MATCHES "^ih_pch_"
       OR t STREQUAL ih_header_check OR t STREQUAL fuzz_scene_loader)
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    set(test FALSE)
    if(rel MATCHES "^tests(/|$)")
      set(test TRUE)
    endif()
    if((test AND IRONHORSE_UNITY_TESTS) OR (NOT test AND IRONHORSE_UNITY_LIBS AND rel MATCHES "^(engine|game|app)/"))
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${IRONHORSE_UNITY_BATCH})
      # In a batch a source's own anonymous-namespace types count as a header's: a
      # class of the source holding one is fine alone and still fine here.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
      endif()
      get_target_property(sources ${t} SOURCES)
      foreach(src ${sources})
        get_filename_component(path ${src} ABSOLUTE BASE_DIR ${dir})
        foreach(alone ${IH_UNITY_ALONE})
          if(path MATCHES "${alone}")
            set_source_files_properties(${path} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
          endif()
        endforeach()
      endforeach()
    endif()
    if(test AND NOT IRONHORSE_TEST_OPT STREQUAL "" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
      target_compile_options(${t} PRIVATE ${IRONHORSE_TEST_OPT})
    endif()
  endforeach()
endfunction()

# The header check is a preprocessor fact the plain build already proves; the
# sanitizer build leaves it out of `all`.
function(ih_skip_in_sanitizer_build)
  if(IRONHORSE_SANITIZE AND TARGET ih_header_check)
    set_target_properties(ih_header_check PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()
