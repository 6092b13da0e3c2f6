#!/usr/bin/env bash
# Installs the system packages that building, running and testing Quorvane need, on
# Debian 12 (bookworm) or 13 (trixie): the names below are the same on both. Does nothing
# when they are all there already.
set -euo pipefail

packages=(
  build-essential cmake pkg-config       # compiler and build
  scdoc                                   # manual pages, made from man/*.scd
  libgl-dev libglu1-mesa-dev libglut-dev libegl-dev  # OpenGL, GLU, GLUT, EGL headers
  libgl1-mesa-dri libegl-mesa0            # Mesa's software renderer, with or without X
  libpng-dev libassimp-dev libqhull-dev   # quorvane-model: PNG output; mesh import; convex hulls
  liburdfdom-dev libconsole-bridge-dev    # quorvane-model import of URDF robots, and urdfdom's messages
  libtinyxml2-dev                         # the XML read before urdfdom: root element, nesting, parse errors
  libyaml-cpp-dev                         # YAML files that xacro descriptions load (joint limits, ...)
  libeigen3-dev                           # the toolkit's maths: vectors, rotations, transforms, eigen-solver
  assimp-testmodels                       # real meshes nobody here wrote, for the corpus tests
  libgtest-dev                            # unit tests
  dart-doc                                # the corpus tests: a real arm's URDF and STL meshes (KUKA KR5)
  xvfb xdotool x11-utils libx11-dev       # end-to-end tests: a headless X server, real input, window queries, Xlib
)

# `install-deps.sh fuzz` adds clang and its libFuzzer runtime (libclang-rt-dev brings the
# one of the release's clang, 14 on Debian 12 and 19 on Debian 13).
[ "${1:-}" = fuzz ] && packages+=(clang libclang-rt-dev)
# `install-deps.sh sanitize` adds the same clang, for its sanitizer runtimes.
[ "${1:-}" = sanitize ] && packages+=(clang libclang-rt-dev)
# `install-deps.sh package` adds what building the .deb and checking it take: dpkg-shlibdeps,
# file (CPack finds the programs with it) and lintian.
[ "${1:-}" = package ] && packages+=(dpkg-dev file lintian)
# `install-deps.sh bench` adds Google Benchmark, and the X headers and server the start-up benchmark needs.
[ "${1:-}" = bench ] && packages+=(libbenchmark-dev libx11-dev xvfb)
# `install-deps.sh format` adds clang-format, for make format and make format-check.
[ "${1:-}" = format ] && packages+=(clang-format)
# `install-deps.sh web` adds the WebAssembly toolchain for the page (make web) and the
# headless browser its tests drive.
[ "${1:-}" = web ] && packages+=(emscripten chromium)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
lock=(-o DPkg::Lock::Timeout=600)  # wait for another apt to finish rather than fail
"${sudo[@]}" apt-get "${lock[@]}" update -qq
"${sudo[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
