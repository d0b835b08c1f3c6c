#!/bin/sh
# Runs a command with a secret service in a given state, in a private home so that neither
# the real keyring nor real settings are touched, and with no display so no prompt appears.
#   unlocked  a private D-Bus session with gnome-keyring-daemon, its login keyring unlocked;
#             every message on the bus is logged to $SNMPWEX_TEST_BUS_LOG (dbus-monitor), so a
#             test can count the calls made to the secret service, and the daemon's process id
#             is in $SNMPWEX_TEST_KEYRING_PID (a test may stop it for a while: a keyring busy
#             with its unlock prompt)
#   absent    no session bus at all (the bus address points to nothing)
#   silent    a private D-Bus session where a process holds the secret service's name and
#             never answers (Debian's python3 with python3-dbus)
# Usage: secret_service.sh unlocked|absent|silent COMMAND [ARGUMENT...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)

# Inside the private session: the keyring daemon in the foreground of a background job, so
# that it is known and stopped afterwards, and the command only once the service is on the bus.
if [ "$1" = "--keyring-in-session" ]; then
    shift
    printf test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
    daemon=$!
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q 'boolean true'; do
        tries=$((tries + 1))
        if [ "$tries" -ge 100 ]; then
            echo "secret_service.sh: gnome-keyring-daemon did not start" >&2
            kill "$daemon" 2>/dev/null || true
            exit 1
        fi
        sleep 0.1
    done
    export SNMPWEX_TEST_BUS_LOG="$SNMPWEX_TEST_PRIVATE_ROOT/bus.log"
    export SNMPWEX_TEST_KEYRING_PID=$daemon
    dbus-monitor --session >"$SNMPWEX_TEST_BUS_LOG" 2>/dev/null &
    monitor=$!
    # The monitor names itself on the bus first; from then on it sees every message.
    tries=0
    until grep -q NameAcquired "$SNMPWEX_TEST_BUS_LOG" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -ge 100 ]; then
            echo "secret_service.sh: dbus-monitor did not start" >&2
            break
        fi
        sleep 0.1
    done
    status=0
    "$@" || status=$?
    kill -CONT "$daemon" 2>/dev/null || true
    kill "$daemon" "$monitor" 2>/dev/null || true
    wait "$daemon" "$monitor" 2>/dev/null || true
    exit "$status"
fi

mode=$1
shift
root=$(mktemp -d "${TMPDIR:-/tmp}/snmpwex-keyring-XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -m 700 "$root/home" "$root/runtime"
# Tests that drop root rights to check file permissions must still reach their folders.
mkdir -m 711 "$root/tmp"
chmod 711 "$root"
export HOME="$root/home"
export XDG_CONFIG_HOME="$root/home/.config" XDG_DATA_HOME="$root/home/.local/share"
export XDG_CACHE_HOME="$root/home/.cache" XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp"
export SNMPWEX_TEST_PRIVATE_ROOT="$root"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL

status=0
case "$mode" in
unlocked)
    dbus-run-session -- "$here/secret_service.sh" --keyring-in-session "$@" || status=$?
    ;;
absent)
    DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" "$@" || status=$?
    ;;
silent)
    dbus-run-session -- /usr/bin/python3 "$here/silent_secret_service.py" "$@" || status=$?
    ;;
*)
    echo "secret_service.sh: unknown mode '$mode'" >&2
    status=2
    ;;
esac
exit "$status"
