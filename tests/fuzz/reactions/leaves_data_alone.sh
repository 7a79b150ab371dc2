#!/bin/sh
# The reactions harness over a copy of the client's data: it replays its seeds with its
# controller, and no file of the data it was given is written.
# leaves_data_alone.sh HARNESS DATA SEEDS
set -eu
harness=$1 data=$2 seeds=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
for part in engine language scene sounds textures ui effects actors; do
    [ -d "$data/$part" ] && cp -R "$data/$part" "$work/data/"
done
touch "$work/before"
VK_CLIENT_DATA=$work/data "$harness" "$seeds" > "$work/out" 2>&1 || { cat "$work/out"; exit 1; }
grep -q "controller present" "$work/out" || { echo "no controller"; cat "$work/out"; exit 1; }
written=$(find "$work/data" -newer "$work/before")
if [ -n "$written" ]; then
    echo "written in the data given: $written"
    exit 1
fi
echo "the data given stayed as it was"
