# Stand-in for the test framework in the browser build, where only the game is
# built: the test targets are configured but never compiled.
set(GTest_FOUND TRUE)
foreach(t gtest gtest_main gmock gmock_main GTest Main)
  if(NOT TARGET GTest::${t})
    add_library(GTest::${t} INTERFACE IMPORTED)
  endif()
endforeach()
