#!/usr/bin/env bash
# A local online session on one machine: the game server on 127.0.0.1 with an account for
# each player, and that many velkins on the display you have. Each player gets a real copy
# of the installation in a folder of its own (velkin changes into the folder of its real
# executable and writes "snooker.log", "clientRefferyLog.txt" and "replays" there) and its
# own home, data, config, cache and runtime folders (one velkin runs per user), so nothing
# is written into the installation. Ctrl-C, or the last velkin closing, ends the session.
#
#   tools/gameserver/play_local.sh [-n PLAYERS] [-b BIN] [-d SESSION] [-p PORT] [-t TOURNAMENT]
#
#   -n  players, 1 to 8 (2)
#   -b  the installation: velkin and its data, gameserver beside it (build/release/bin)
#   -d  the session folder: accounts, the server's log, a folder per player (build/local-session)
#   -p  the server's port (12542, velkin's default "net:port")
#   -t  a tournament to declare, as gameserver's --tournament takes it
#
# Player k logs in as "playerk" with the password the script prints (new each session,
# kept in SESSION/accounts.txt); player1 is a chairman, the others are members.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
players=2
bin="$root/build/release/bin"
session="$root/build/local-session"
port=12542
tournament=""
while getopts "n:b:d:p:t:h" option; do
    case "$option" in
    n) players="$OPTARG" ;;
    b) bin="$OPTARG" ;;
    d) session="$OPTARG" ;;
    p) port="$OPTARG" ;;
    t) tournament="$OPTARG" ;;
    *) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
    esac
done
if ! [[ "$players" =~ ^[1-8]$ ]]; then
    echo "play_local.sh: between 1 and 8 players, not $players" >&2
    exit 2
fi
if ! [[ "$port" =~ ^[0-9]+$ ]] || ((port < 1 || port > 65535)); then
    echo "play_local.sh: a port from 1 to 65535, not $port" >&2
    exit 2
fi
bin="$(cd "$bin" && pwd)"
for program in velkin gameserver; do
    if [ ! -x "$bin/$program" ]; then
        echo "play_local.sh: no $program in $bin (./run.sh builds both into build/release/bin)" >&2
        exit 1
    fi
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "play_local.sh: no display to play on (DISPLAY is not set)" >&2
    exit 1
fi
mkdir -p "$session"
session="$(cd "$session" && pwd)"
case "$session/" in
"$bin"/*) echo "play_local.sh: the session folder must lie outside $bin" >&2; exit 2 ;;
esac

started=()
finish() {
    trap - EXIT INT TERM
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${started[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
}
trap finish EXIT
trap 'exit 130' INT TERM

# The accounts: new passwords each session, readable by this user alone.
umask 077
accounts="$session/accounts.txt"
: >"$accounts"
declare -a passwords
for ((k = 1; k <= players; ++k)); do
    passwords[k]="$(LC_ALL=C tr -dc 'a-z0-9' </dev/urandom | head -c 8 || true)"
    echo "player$k,${passwords[k]},$((k == 1 ? 4 : 2))" >>"$accounts"
done
umask 022

serverArgs=(--port "$port" --accounts "$accounts" --club Bar --club Hall --log "$session/gameserver.log")
[ -n "$tournament" ] && serverArgs+=(--tournament "$tournament")
"$bin/gameserver" "${serverArgs[@]}" 2>/dev/null &
server=$!
started+=("$server")
# The server is ready once its start-up line is in its log.
for ((i = 0; i < 100; ++i)); do
    grep -q "listening on" "$session/gameserver.log" 2>/dev/null && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "play_local.sh: the game server did not start; see $session/gameserver.log" >&2
        exit 1
    fi
    sleep 0.1
done

# A player's installation: a real copy of velkin and of every data file and folder, none
# of the other programs, none of what a velkin wrote there.
copyInstallation() {
    local to="$1"
    mkdir -p "$to"
    local entry name
    for entry in "$bin"/* "$bin"/.[!.]*; do
        [ -e "$entry" ] || continue
        name="$(basename "$entry")"
        case "$name" in
        snooker.log | errors.log | clientRefferyLog.txt | replays) continue ;;
        esac
        if [ -d "$entry" ]; then
            cp -R --dereference "$entry" "$to/"
        elif [ "$name" = velkin ] || [ ! -x "$entry" ]; then
            cp --dereference "$entry" "$to/"
        fi
    done
}

for ((k = 1; k <= players; ++k)); do
    p="$session/player$k"
    rm -rf "$p/app"
    copyInstallation "$p/app"
    mkdir -p "$p/home/.local/share/Snooker" "$p/home/.config" "$p/home/.cache" "$p/run"
    chmod 700 "$p/run"
    # velkin keeps its settings there in UTF-16; it reads UTF-8 as well.
    cfg="$p/home/.local/share/Snooker/game.cfg"
    if [ -f "$cfg" ] && [ "$(head -c 2 "$cfg" | od -An -tx1 | tr -d ' ')" = fffe ]; then
        iconv -f UTF-16 -t UTF-8 "$cfg" | tr -d '\r' >"$cfg.new" && mv "$cfg.new" "$cfg"
    fi
    touch "$cfg"
    sed -i '/^net:port/d' "$cfg"
    echo "net:port = \"$port\";" >>"$cfg"
    (
        cd "$p/app"
        exec env HOME="$p/home" XDG_DATA_HOME="$p/home/.local/share" XDG_CONFIG_HOME="$p/home/.config" \
            XDG_CACHE_HOME="$p/home/.cache" XDG_RUNTIME_DIR="$p/run" ./velkin /__up2date__ >"$p/output.txt" 2>&1
    ) &
    started+=("$!")
    echo "player$k: log in as \"player$k\" with the password \"${passwords[k]}\"; files in $p"
done
echo "the game server listens on 127.0.0.1:$port; its log is $session/gameserver.log"

# Until every velkin has closed (or Ctrl-C).
for pid in "${started[@]:1}"; do
    wait "$pid" 2>/dev/null || true
done
