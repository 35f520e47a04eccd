# Initial cache for the browser build (scripts/web.sh passes it with -C to an
# emcmake configure): the game only, WebGL2, exceptions on, no threads, and the
# libraries from IH_WEB_PREFIX (the dependency cache scripts/web.sh builds).
# The page's assets are packed by scripts/web.sh (assets.js + assets.data); the
# console under node reads the source tree's own.
set(CMAKE_BUILD_TYPE Release CACHE STRING "")
set(IRONHORSE_DESKTOP ON CACHE BOOL "")
set(IRONHORSE_BENCH OFF CACHE BOOL "")
set(IRONHORSE_WERROR OFF CACHE BOOL "")

if(NOT IH_WEB_PREFIX)
  message(FATAL_ERROR "IH_WEB_PREFIX: the folder scripts/web.sh built the libraries into")
endif()
set(IH_WEB_PREFIX "${IH_WEB_PREFIX}" CACHE PATH "")
get_filename_component(ih_web_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Find packages in the cache folder as well as emscripten's own sysroot; the
# test framework is never built here (only the `ironhorse` target is), so a
# stand-in satisfies the configure.
set(CMAKE_FIND_ROOT_PATH "${IH_WEB_PREFIX}" CACHE STRING "")
set(CMAKE_PREFIX_PATH "${IH_WEB_PREFIX};${ih_web_root}/web/cmake" CACHE STRING "")
set(GTest_DIR "${ih_web_root}/web/cmake" CACHE PATH "")

# The C++ library throws: the game relies on exceptions being caught. This
# toolchain's coroutines are the experimental ones (engine/core/Routine.h), and
# inline JavaScript names its arguments $0, $1.
set(CMAKE_CXX_FLAGS
    "-fexceptions -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension"
    CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "")

# -sEXIT_RUNTIME: a console run under node ends with main's status and its
# output flushed; a window run never reaches it (the animation frame keeps it alive).
string(JOIN " " ih_web_link
  "-fexceptions"
  "-sALLOW_MEMORY_GROWTH=1"
  "-sINITIAL_MEMORY=67108864"
  "-sTOTAL_STACK=1048576"
  "-sEXIT_RUNTIME=1"
  "-sENVIRONMENT=web,node"
  "-sMIN_WEBGL_VERSION=2"
  "-sMAX_WEBGL_VERSION=2"
  "-sFORCE_FILESYSTEM=1"
  "-sEXPORTED_RUNTIME_METHODS=FS,callMain,ccall"
  "-lidbfs.js"
  "-lnodefs.js"
  "--pre-js ${ih_web_root}/web/glue/pre.js"
  "--js-library ${ih_web_root}/web/glue/library.js"
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=ih_web_keep")
set(CMAKE_EXE_LINKER_FLAGS "${ih_web_link}" CACHE STRING "" FORCE)
