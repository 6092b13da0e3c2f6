#!/usr/bin/env bash
# Builds the web page with Debian's emscripten: web/build.sh [PAGE_DIR [WORK_DIR]]
# (default build/web and build/web-build). PAGE_DIR is then a static folder to publish.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
page_dir=$(realpath -m "${1:-$root/build/web}")
work_dir=$(realpath -m "${2:-$root/build/web-build}")
jobs=${JOBS:-2}

# Debian's emcc runs under $EMSDK_PYTHON, else the first python3 on PATH, which may be
# another interpreter (pyenv, a virtualenv) than the Debian one it is packaged for.
if [ -z "${EMSDK_PYTHON:-}" ] && [ -x /usr/bin/python3 ]; then export EMSDK_PYTHON=/usr/bin/python3; fi
# Its JavaScript passes need Debian's node modules (acorn), which Debian's Node.js finds
# in /usr/share/nodejs by itself and other builds of Node.js do not.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

emcmake cmake -S "$root/web" -B "$work_dir" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_PAGE_DIR="$page_dir" >/dev/null
cmake --build "$work_dir" -j"$jobs"
echo "the page is in $page_dir ($(find "$page_dir" -type f -printf "%s\n" | awk "{ t += \$1 } END { print t }") bytes)"
