#!/usr/bin/env bash
# Installs what is missing, builds the optimised programs and starts quenlo, the program
# a player starts: it updates the installation in build/release/bin (its current folder)
# from the server named in updateserver.xml there, then starts the client beside it.
set -euo pipefail
cd "$(dirname "$0")"
./install.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVK_TESTS=OFF
# The player's programs only, and the local game server beside them for trying the
# online game (tools/gameserver/play_local.sh): nothing else of the tree.
targets=(quenlo)
for target in velkin gameserver; do
    if cmake --build build/release --target help | grep -q "^$target:"; then
        targets+=("$target")
    fi
done
cmake --build build/release --target "${targets[@]}"
cd build/release/bin
exec ./quenlo
