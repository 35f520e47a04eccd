#!/usr/bin/env bash
# The game in a browser (WebAssembly + WebGL2), built offline from Debian's
# packages and source packages.
#
#   scripts/web.sh            build, then serve build-web/ on 127.0.0.1:8080
#   scripts/web.sh --lan      build, then serve on every interface (a phone on the same network)
#   scripts/web.sh build      build only
#   scripts/web.sh test       build, then the console scripts under node and the page in Chromium
#
# The libraries the game links (SDL2, SDL2_mixer, Bullet, Dear ImGui, fmt) are
# built once from Debian's own sources into a cache folder keyed by their
# versions: ${IRONHORSE_WEB_CACHE:-$HOME/.cache/ironhorse-web}. The sources come
# from `apt-get source` through a private apt configuration (deb-src entries for
# the archive this machine already uses); the system's apt sources are untouched.
# Emscripten's ports would download at build time, so none is used.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cache=${IRONHORSE_WEB_CACHE:-$HOME/.cache/ironhorse-web}
jobs=${IRONHORSE_WEB_JOBS:-$(nproc)}
out=${IRONHORSE_WEB_OUT:-$root/build-web}
port=${IRONHORSE_WEB_PORT:-8080}

# Source package, the -dev package whose version keys the cache.
deps=(libsdl2:libsdl2-dev libsdl2-mixer:libsdl2-mixer-dev bullet:libbullet-dev imgui:libimgui-dev
      fmtlib:libfmt-dev zlib:zlib1g-dev assimp:libassimp-dev)

say() { printf 'web: %s\n' "$*" >&2; }

install_packages() {
    local want=(emscripten dpkg-dev nodejs chromium libglm-dev nlohmann-json3-dev libstb-dev
                python3 brotli libutfcpp-dev)
    local missing=()
    for p in "${want[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    # Node may come from elsewhere than Debian; any node on the path will do.
    if command -v node >/dev/null; then
        local kept=()
        for p in "${missing[@]}"; do [ "$p" = nodejs ] || kept+=("$p"); done
        missing=("${kept[@]}")
    fi
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        "${missing[@]}"
}

version_of() { dpkg-query -W -f='${Version}' "$1"; }
# The version of the source a binary package was built from (no binNMU suffix).
source_version_of() { dpkg-query -W -f='${source:Version}' "$1"; }

# The cache key: the compiler's version and every library's Debian version.
cache_key() {
    {
        version_of emscripten
        for d in "${deps[@]}"; do printf '%s=%s\n' "${d%%:*}" "$(version_of "${d#*:}")"; done
        # A change to how the libraries are built below rebuilds them.
        sed -n '/^# --- How the libraries are built/,/^# --- end of how/p' "$0"
    } | sha256sum | cut -c1-16
}

# A private apt: the machine's own archives as deb-src, lists in the cache.
private_apt() {
    local apt=$cache/apt
    mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/parts"
    : >"$apt/sources.list"
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f" >>"$apt/sources.list"
    done
    rm -f "$apt/parts/"*.sources
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed 's/^Types:.*$/Types: deb-src/' "$f" >"$apt/parts/$(basename "$f")"
    done
    apt_opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache::Archives=$apt/archives"
              -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=root")
    if [ ! -e "$apt/updated" ]; then
        apt-get "${apt_opts[@]}" update >&2
        touch "$apt/updated"
    fi
}

fetch_source() {  # package version -> prints the unpacked folder
    local pkg=$1 ver=$2 src=$cache/src
    mkdir -p "$src"
    if [ ! -f "$src/$pkg.stamp" ] || [ "$(cat "$src/$pkg.stamp")" != "$ver" ]; then
        [ -n "${apt_opts+x}" ] || private_apt
        say "fetching the source of $pkg $ver"
        (cd "$src" && rm -rf "${pkg}"-[0-9]* && apt-get "${apt_opts[@]}" source "$pkg=$ver" >&2) ||
            { say "cannot fetch the source of $pkg $ver"; return 1; }
        echo "$ver" >"$src/$pkg.stamp"
    fi
    find "$src" -maxdepth 1 -type d -name "${pkg}-[0-9]*" -print -quit
}

emscripten_env() {
    # Emscripten's system libraries are built on demand into its cache; the
    # packaged cache is read-only, so a writable copy lives in ours.
    export EM_CACHE=$cache/emcache
    export EM_FROZEN_CACHE=0
    # The packaged node modules emscripten runs (acorn) live in Debian's own folder.
    export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}
    if [ ! -e "$EM_CACHE/.copied" ]; then
        say "copying emscripten's cache"
        rm -rf "$EM_CACHE" && mkdir -p "$cache"
        cp -a /usr/share/emscripten/cache "$EM_CACHE"
        touch "$EM_CACHE/.copied"
    fi
}

# --- How the libraries are built (all of it keys the cache) ---
# Each library is built once; one that failed is built again on the next run.
built() { [ -e "$prefix/.built-$1" ]; }
done_building() { touch "$prefix/.built-$1"; }

lib_sdl2() {
    built sdl2 && return 0
    emcmake cmake -S "${srcs[libsdl2]}" -B "$work/sdl2" "${common[@]}" -DSDL_SHARED=OFF \
        -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
    ninja -C "$work/sdl2" -j "$jobs" install
    done_building sdl2
}

lib_mixer() {
    built mixer && return 0
    # The game's sounds are made at start-up; no decoder is needed beyond WAV.
    emcmake cmake -S "${srcs[libsdl2-mixer]}" -B "$work/mixer" "${common[@]}" \
        -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
        -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF \
        -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_SDL2_STATIC=ON \
        "-DSDL2_DIR=$prefix/lib/cmake/SDL2"
    ninja -C "$work/mixer" -j "$jobs" install
    cat >"$prefix/lib/pkgconfig/SDL2_mixer.pc" <<EOF
prefix=$prefix
Name: SDL2_mixer
Description: SDL2_mixer, WAV only
Version: $(version_of libsdl2-mixer-dev)
Requires: sdl2
Cflags: -I\${prefix}/include/SDL2
Libs: \${prefix}/lib/libSDL2_mixer.a
EOF
    done_building mixer
}

lib_bullet() {
    built bullet && return 0
    emcmake cmake -S "${srcs[bullet]}" -B "$work/bullet" "${common[@]}" -DBUILD_CPU_DEMOS=OFF \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
        -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
        -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
        -DBULLET2_MULTITHREADING=OFF
    ninja -C "$work/bullet" -j "$jobs" install
    done_building bullet
}

lib_fmt() {
    built fmt && return 0
    emcmake cmake -S "${srcs[fmtlib]}" -B "$work/fmt" "${common[@]}" -DFMT_TEST=OFF -DFMT_DOC=OFF \
        -DFMT_INSTALL=ON
    ninja -C "$work/fmt" -j "$jobs" install
    done_building fmt
}

# A handful of files compiled side by side into one static library, from the
# current folder.
compile_all() {  # library flags... -- sources...
    local lib=$1 flags=() o objs=() f
    shift
    while [ "$1" != -- ]; do flags+=("$1"); shift; done
    shift
    mkdir -p "$work/$lib"
    for f in "$@"; do
        o=$work/$lib/$(basename "${f%.*}").o
        case $f in
            *.c) emcc -O2 "${flags[@]}" -c "$f" -o "$o" & ;;
            *) em++ -std=c++17 -O2 -fexceptions "${flags[@]}" -c "$f" -o "$o" & ;;
        esac
        objs+=("$o")
    done
    wait
    for o in "${objs[@]}"; do [ -s "$o" ] || { echo "not compiled: $o" >&2; return 1; }; done
    rm -f "$prefix/lib/lib$lib.a"
    emar rcs "$prefix/lib/lib$lib.a" "${objs[@]}"
}

lib_imgui() {
    built imgui && return 0
    local s=${srcs[imgui]}
    mkdir -p "$prefix/include/imgui/backends"
    (cd "$s" && compile_all imgui "-I$s" "-I$s/backends" "-I$prefix/include/SDL2" \
        -DIMGUI_IMPL_OPENGL_ES3 -- imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp \
        imgui_demo.cpp backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp)
    cp "$s"/*.h "$prefix/include/imgui/"
    cp "$s"/backends/imgui_impl_sdl.h "$s"/backends/imgui_impl_opengl3*.h \
        "$prefix/include/imgui/backends/"
    cat >"$prefix/lib/pkgconfig/imgui.pc" <<EOF
prefix=$prefix
Name: imgui
Description: Dear ImGui with its SDL2 and OpenGL ES 3 backends
Version: $(version_of libimgui-dev)
Cflags: -I\${prefix}/include/imgui -DIMGUI_IMPL_OPENGL_ES3
Libs: \${prefix}/lib/libimgui.a
EOF
    done_building imgui
}

# zlib and its minizip, which the model reader links for its archive support:
# a few C files, compiled directly rather than through zlib's own configure.
lib_zlib() {
    built zlib && return 0
    local s=${srcs[zlib]}
    (cd "$s" && compile_all z -DHAVE_UNISTD_H -DHAVE_STDARG_H -- adler32.c compress.c crc32.c \
        deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c \
        trees.c uncompr.c zutil.c)
    (cd "$s/contrib/minizip" && compile_all minizip -DUSE_FILE32API -DNOUNCRYPT "-I$s" -- \
        ioapi.c unzip.c)
    cp "$s/zlib.h" "$s/zconf.h" "$prefix/include/"
    mkdir -p "$prefix/include/minizip"
    cp "$s"/contrib/minizip/{unzip.h,ioapi.h,crypt.h} "$prefix/include/minizip/"
    cat >"$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=$prefix
Name: zlib
Description: zlib compression library
Version: $(version_of zlib1g-dev)
Cflags: -I\${prefix}/include
Libs: \${prefix}/lib/libz.a
EOF
    cat >"$prefix/lib/pkgconfig/minizip.pc" <<EOF
prefix=$prefix
Name: minizip
Description: zip archive reading over zlib
Version: $(version_of zlib1g-dev)
Requires: zlib
Cflags: -I\${prefix}/include/minizip
Libs: \${prefix}/lib/libminizip.a
EOF
    done_building zlib
}

# The model reader: glTF only, every other importer and all exporters off.
lib_assimp() {
    built assimp && return 0
    # Debian's source asks for its system Draco unconditionally; glTF's Draco
    # compression stays off here, so an empty package answers the question.
    mkdir -p "$work/no-draco"
    echo 'set(DRACO_LIBRARIES "")' >"$work/no-draco/dracoConfig.cmake"
    EM_PKG_CONFIG_PATH=$prefix/lib/pkgconfig PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig \
        emcmake cmake -S "${srcs[assimp]}" -B "$work/assimp" "${common[@]}" \
        "-DCMAKE_CXX_FLAGS=-O2 -fexceptions -I/usr/include/utf8cpp" \
        -DASSIMP_BUILD_ALL_IMPORTERS_BY_DEFAULT=OFF -DASSIMP_BUILD_GLTF_IMPORTER=ON \
        -DASSIMP_BUILD_ALL_EXPORTERS_BY_DEFAULT=OFF -DASSIMP_NO_EXPORT=ON \
        -DASSIMP_BUILD_TESTS=OFF -DASSIMP_BUILD_ASSIMP_TOOLS=OFF -DASSIMP_BUILD_SAMPLES=OFF \
        -DASSIMP_BUILD_DOCS=OFF -DASSIMP_BUILD_ZLIB=OFF -DASSIMP_BUILD_DRACO=OFF \
        -DASSIMP_WARNINGS_AS_ERRORS=OFF -DASSIMP_INJECT_DEBUG_POSTFIX=OFF \
        -DASSIMP_IGNORE_GIT_HASH=ON -DASSIMP_INSTALL_PDB=OFF "-Ddraco_DIR=$work/no-draco" \
        "-DZLIB_INCLUDE_DIR=$prefix/include" "-DZLIB_LIBRARY=$prefix/lib/libz.a"
    ninja -C "$work/assimp" -j "$jobs" install
    # The game finds it through pkg-config, as on the desktop.
    cat >"$prefix/lib/pkgconfig/assimp.pc" <<EOF
prefix=$prefix
Name: assimp
Description: assimp, glTF import only
Version: $(version_of libassimp-dev)
Requires: minizip zlib
Cflags: -I\${prefix}/include
Libs: \${prefix}/lib/libassimp.a
EOF
    done_building assimp
}

# Runs the named steps one after another, their output into one log. Each step
# runs as a job of its own so that `set -e` holds inside it (a function called
# on the left of || would run with it off).
run_group() {  # name steps...
    local name=$1 step
    shift
    for step in "$@"; do
        "$step" >>"$work/$name.log" 2>&1 &
        wait $! || return 1
    done
}

build_deps() {
    local prefix=$1 work=$2
    mkdir -p "$work" "$prefix/lib/pkgconfig" "$prefix/include"
    local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=$prefix"
                  "-DCMAKE_PREFIX_PATH=$prefix" "-DCMAKE_FIND_ROOT_PATH=$prefix"
                  -DCMAKE_POLICY_DEFAULT_CMP0077=NEW -DBUILD_SHARED_LIBS=OFF
                  "-DCMAKE_C_FLAGS=-O2" "-DCMAKE_CXX_FLAGS=-O2 -fexceptions")
    # The sources first, one after another through the one private apt; then
    # the builds side by side: SDL2's configure runs its checks one at a time,
    # and the other libraries compile meanwhile.
    declare -A srcs
    local d pkg
    for d in "${deps[@]}"; do
        pkg=${d%%:*}
        srcs[$pkg]=$(fetch_source "$pkg" "$(source_version_of "${d#*:}")") || return 1
    done
    say "building the libraries (logs in $work/)"
    local groups=("sdl2 lib_sdl2 lib_mixer lib_imgui" "bullet lib_bullet" "fmt lib_fmt"
                  "assimp lib_zlib lib_assimp") g pids=() names=() failed=0 i
    for g in "${groups[@]}"; do
        # shellcheck disable=SC2086
        run_group $g &
        pids+=($!)
        names+=("${g%% *}")
    done
    for i in "${!pids[@]}"; do
        if wait "${pids[$i]}"; then
            say "built ${names[$i]}"
        else
            say "building ${names[$i]} failed; the end of its log:"
            tail -n 40 "$work/${names[$i]}.log" >&2
            failed=1
        fi
    done
    [ "$failed" -eq 0 ] || return 1

    # Header-only libraries: the system's own headers.
    local inc=$prefix/include
    cp -r /usr/include/glm /usr/include/nlohmann "$inc/"
    mkdir -p "$inc/stb" && cp /usr/include/stb/*.h "$inc/stb/"
    mkdir -p "$prefix/lib/cmake"
    for c in /usr/lib/cmake/glm /usr/share/cmake/glm /usr/share/cmake/nlohmann_json \
             /usr/lib/*/cmake/nlohmann_json; do
        [ -d "$c" ] && cp -r "$c" "$prefix/lib/cmake/"
    done
    cat >"$prefix/lib/pkgconfig/stb.pc" <<EOF
prefix=$prefix
Name: stb
Description: stb single-file libraries
Version: $(version_of libstb-dev)
Cflags: -I\${prefix}/include/stb
Libs:
EOF
    # OpenGL ES 3 through WebGL2 stands in for the desktop's GL loader.
    mkdir -p "$inc/epoxy"
    cp "$root/web/gl/epoxy-gl.h" "$inc/epoxy/gl.h"
    cat >"$prefix/lib/pkgconfig/epoxy.pc" <<EOF
prefix=$prefix
Name: epoxy
Description: OpenGL ES 3 headers of WebGL2 under the loader's name
Version: 1
Cflags: -I\${prefix}/include
Libs: -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
EOF
    touch "$prefix/.done"
}
# --- end of how the libraries are built ---

deps_ready() {
    local key
    key=$(cache_key)
    prefix=$cache/deps-$key
    if [ ! -e "$prefix/.done" ]; then
        emscripten_env
        build_deps "$prefix" "$cache/work-$key"
        rm -rf "$cache/work-$key"
    fi
}

build_game() {
    install_packages
    deps_ready
    emscripten_env
    # pkg-config sees the cache's libraries only, never the system's.
    export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH= EM_PKG_CONFIG_PATH=$prefix/lib/pkgconfig
    say "building the game into ${out#$root/}/"
    # CMake keeps the libraries it found in its cache: a new library folder
    # (a new key) configures afresh rather than going on with the old one's.
    if [ "$(cat "$out/.web-prefix" 2>/dev/null)" != "$prefix" ]; then
        rm -f "$out/CMakeCache.txt"
        mkdir -p "$out" && echo "$prefix" >"$out/.web-prefix"
    fi
    emcmake cmake -S "$root" -B "$out" -G Ninja "-DIH_WEB_PREFIX=$prefix" \
        -C "$root/cmake/Web.cmake" >&2
    # The link reads web/glue/pre.js and assets/, which the build does not track.
    rm -f "$out/app/ironhorse.js"
    ninja -C "$out" -j "$jobs" ironhorse >&2
    # The page: build-web/site/ holds everything a browser loads.
    local app=$out/app site=$out/site
    rm -rf "$site" && mkdir -p "$site"
    cp "$root"/web/page/* "$site/"
    cp "$app/ironhorse.js" "$app/ironhorse.wasm" "$site/"
    # The assets as one package the page loads before the program starts.
    # The widgets' font is the system's on a desktop; the page brings its own copy.
    local font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf extra=()
    [ -f "$font" ] && extra=(--preload "$font@$font")
    (cd "$root" && python3 /usr/share/emscripten/tools/file_packager.py "$site/assets.data" \
        --preload assets@/assets "${extra[@]}" --exclude '*.md' --js-output="$site/assets.js" >&2)
    # The console under node: ctest's scenario scripts run app/ironhorse.js as a program.
    if ! head -c 2 "$app/ironhorse.js" | grep -q '#!'; then
        { echo '#!/usr/bin/env node'; cat "$app/ironhorse.js"; } >"$app/ironhorse.js.tmp"
        mv "$app/ironhorse.js.tmp" "$app/ironhorse.js"
    fi
    chmod +x "$app/ironhorse.js"
    local wasm=$site/ironhorse.wasm data=$site/assets.data
    say "ironhorse.wasm $(stat -c %s "$wasm") bytes ($(gzip -9c "$wasm" | wc -c) gzipped," \
        "$(brotli -c "$wasm" | wc -c) brotli), assets.data $(stat -c %s "$data") bytes" \
        "($(gzip -9c "$data" | wc -c) gzipped)"
}

case "${1:-serve}" in
    build) build_game ;;
    test)
        build_game
        say "the console scripts under node"
        ctest --test-dir "$out" -L '^scenario$' -j "$jobs" --output-on-failure
        say "the page in headless Chromium"
        node "$root/web/test/page-test.mjs" "$out/site" "$out/page-test"
        ;;
    serve | --lan)
        build_game
        host=127.0.0.1
        [ "${1:-}" = --lan ] && host=0.0.0.0
        say "serving on http://$host:$port/ (ctrl-C ends)"
        exec python3 "$root/web/serve.py" "$out/site" "$host" "$port"
        ;;
    *) echo "usage: scripts/web.sh [build|test|--lan]" >&2; exit 2 ;;
esac
