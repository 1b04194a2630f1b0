#!/usr/bin/env bash
# Builds the two Debian packages from this build, unpacks them, checks where their files land
# and what their metadata says, and runs the packaged binaries.
set -euo pipefail
BUILD="$1"

WORK="$(mktemp -d)"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$BUILD" && cpack -G DEB -D CPACK_OUTPUT_FILE_PREFIX="$WORK/debs" >/dev/null)
CLIENT="$(ls "$WORK"/debs/orvia_*.deb)"
SERVER="$(ls "$WORK"/debs/orvia-server_*.deb)"
lintian --fail-on error,warning "$CLIENT" "$SERVER" >"$WORK/lintian.txt" 2>&1 ||
    { cat "$WORK/lintian.txt" >&2; fail "lintian"; }

ROOT="$WORK/root"
dpkg-deb -x "$CLIENT" "$ROOT"
dpkg-deb -x "$SERVER" "$ROOT"

for f in usr/bin/orvia usr/lib/orvia/orvia usr/lib/orvia/orvia.ini usr/lib/orvia/Manualer \
    etc/orvia/orvia.ini usr/share/applications/orvia.desktop \
    usr/share/icons/hicolor/scalable/apps/orvia.svg usr/share/metainfo/se.orvia.Orvia.metainfo.xml \
    usr/share/mime/packages/orvia.xml usr/share/man/man1/orvia.1.gz \
    usr/share/orvia/Manualer/elev.html usr/share/orvia/Manualer/larare.html \
    usr/share/orvia/Manualer/administrator.html \
    usr/bin/orvia-server etc/orvia/server.ini lib/systemd/system/orvia-server.service \
    usr/share/man/man1/orvia-server.1.gz usr/share/doc/orvia-server/server.md; do
    [ -e "$ROOT/$f" ] || [ -L "$ROOT/$f" ] || fail "missing /$f"
done
# The program finds its settings and manuals beside itself.
[ "$(readlink "$ROOT/usr/lib/orvia/orvia.ini")" = /etc/orvia/orvia.ini ] || fail "orvia.ini link"
[ "$(readlink -f "$ROOT/usr/lib/orvia/Manualer")" = "$ROOT/usr/share/orvia/Manualer" ] ||
    fail "Manualer link"
grep -q '^SelfUpdate=false' "$ROOT/etc/orvia/orvia.ini" || fail "the package manager updates"
dpkg-deb -I "$CLIENT" conffiles | grep -qx /etc/orvia/orvia.ini || fail "client conffile"
dpkg-deb -I "$SERVER" conffiles | grep -qx /etc/orvia/server.ini || fail "server conffile"

# A credential file opens the program, as the command line does.
desktop-file-validate "$ROOT/usr/share/applications/orvia.desktop" || fail "desktop entry"
grep -q '^Exec=orvia %f$' "$ROOT/usr/share/applications/orvia.desktop" || fail "Exec"
grep -q '^MimeType=application/x-orvia-credentials;$' "$ROOT/usr/share/applications/orvia.desktop" ||
    fail "MimeType"
grep -q 'glob pattern="\*.idf"' "$ROOT/usr/share/mime/packages/orvia.xml" || fail "MIME glob"
appstreamcli validate --no-net --pedantic "$ROOT/usr/share/metainfo/se.orvia.Orvia.metainfo.xml" ||
    fail "AppStream metadata"

# The service runs as its own user, hardened, and logs to the journal.
UNIT="$ROOT/lib/systemd/system/orvia-server.service"
for line in User=orvia-server NoNewPrivileges=yes ProtectSystem=strict ProtectHome=yes \
    PrivateTmp=yes CapabilityBoundingSet= StateDirectory=orvia-server \
    'ExecStart=/usr/bin/orvia-server serve --config /etc/orvia/server.ini'; do
    grep -qxF "$line" "$UNIT" || fail "unit lacks $line"
done
! grep -qE '^(StandardOutput|StandardError)=' "$UNIT" || fail "the journal is the log"
dpkg-deb -I "$SERVER" postinst | grep -q 'orvia-server init --config /etc/orvia/server.ini' ||
    fail "init on install"
# The weekly purge: a timer and its service under the server's user, enabled on install, with
# no limit in the packaged settings, so that it removes nothing until the school sets one.
TIMER="$ROOT/lib/systemd/system/orvia-server-purge.timer"
PURGE="$ROOT/lib/systemd/system/orvia-server-purge.service"
grep -qxF 'OnCalendar=weekly' "$TIMER" || fail "the purge timer is not weekly"
grep -qxF 'WantedBy=timers.target' "$TIMER" || fail "the purge timer is not installable"
for line in User=orvia-server Type=oneshot ProtectSystem=strict \
    'ExecStart=/usr/bin/orvia-server purge --config /etc/orvia/server.ini'; do
    grep -qxF "$line" "$PURGE" || fail "purge service lacks $line"
done
grep -qx 'ResultsOlderThan=' "$ROOT/etc/orvia/server.ini" || fail "a retention limit by default"
dpkg-deb -I "$SERVER" postinst | grep -q 'enable orvia-server-purge.timer' ||
    fail "the purge timer is not enabled on install"

# The packaged server runs: it creates a database and lists its commands.
"$ROOT/usr/bin/orvia-server" --help | grep -q '^  serve' || fail "orvia-server --help"
printf '[database]\nDriver=sqlite\nPath=%s/orvia.db\n' "$WORK" >"$WORK/server.ini"
"$ROOT/usr/bin/orvia-server" init --config "$WORK/server.ini" >/dev/null || fail "orvia-server init"
[ -s "$WORK/orvia.db" ] || fail "init made no database"
"$ROOT/usr/bin/orvia-server" purge --config "$WORK/server.ini" | grep -q 'nothing removed' ||
    fail "a purge without a limit"

# The packaged program starts, with the packaged settings, and keeps running.
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_RUNTIME_DIR="$WORK/run"
export QT_QPA_PLATFORM=offscreen ORVIA_CONFIG="$ROOT/etc/orvia/orvia.ini"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$ROOT/usr/bin/orvia" 2>"$WORK/orvia.err" & pids+=($!)
for _ in $(seq 100); do
    ls "$XDG_RUNTIME_DIR"/orvia-* >/dev/null 2>&1 && break
    kill -0 "${pids[0]}" 2>/dev/null || { cat "$WORK/orvia.err" >&2; fail "orvia exited"; }
    sleep 0.1
done
ls "$XDG_RUNTIME_DIR"/orvia-* >/dev/null 2>&1 || fail "orvia did not start"
echo "packages: $(basename "$CLIENT") $(basename "$SERVER") unpacked, checked and run"
