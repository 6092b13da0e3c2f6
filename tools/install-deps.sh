#!/usr/bin/env bash
# Installs the system packages that building, running and testing Quorvane need, on
# Debian 12 or Ubuntu 22.04/24.04. Does nothing when they are all there already.
set -euo pipefail

packages=(
  build-essential cmake pkg-config       # compiler and build
  scdoc                                   # manual pages, made from man/*.scd
  libgl-dev libglu1-mesa-dev freeglut3-dev libegl-dev  # OpenGL, GLU, GLUT, EGL headers
  libgl1-mesa-dri libegl-mesa0            # Mesa's software renderer, with or without X
  libpng-dev libassimp-dev libqhull-dev   # quorvane-model: PNG output; mesh import; convex hulls
  liburdfdom-dev                          # quorvane-model import of URDF robots
  assimp-testmodels                       # real meshes nobody here wrote, for the corpus tests
  libgtest-dev                            # unit tests
  dart-doc                                # the corpus tests: a real arm's URDF and STL meshes (KUKA KR5)
  xvfb xdotool x11-utils libx11-dev       # end-to-end tests: a headless X server, real input, window queries, Xlib
)

# `install-deps.sh fuzz` adds clang and its libFuzzer runtime (libclang-rt-14-dev on Debian 12).
[ "${1:-}" = fuzz ] && packages+=(clang libclang-rt-dev)
# `install-deps.sh package` adds what building the .deb and checking it take: dpkg-shlibdeps,
# file (CPack finds the programs with it) and lintian.
[ "${1:-}" = package ] && packages+=(dpkg-dev file lintian)
# `install-deps.sh bench` adds Google Benchmark, and the X headers and server the start-up benchmark needs.
[ "${1:-}" = bench ] && packages+=(libbenchmark-dev libx11-dev xvfb)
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
# Waits for the dpkg lock rather than failing when another install is running.
lock=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${lock[@]}" update -qq
"${sudo[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
