#!/usr/bin/env bash
# Runs a link of the page's build (CMake's linker launcher under emscripten): the link's command
# line follows.
set -o pipefail
# Debian's emscripten runs its JavaScript tools with Debian's node modules (acorn among them).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Binaryen warns of each function of the Asyncify remove-list that its optimiser has already
# inlined away: some hundreds of lines that say nothing wrong.
"$@" 2>&1 | { grep -v 'removelist contained a non-' || true; }
