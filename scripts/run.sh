#!/usr/bin/env bash
# The one run command: installs what is missing, builds, starts a local server (SQLite, with a
# demonstration school on first run) and blob store on loopback, and opens the program with the
# demonstration accounts activated. Closing the program stops what this script started.
# Data is kept in $ORVIA_RUN_DIR (default ~/.local/share/orvia-local), so a second run reuses it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ORVIA_BUILD_DIR:-$ROOT/build}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<MSG
There is no display to open the program on (DISPLAY and WAYLAND_DISPLAY are empty).
Run it from a desktop session, or under a virtual display:
    xvfb-run -a -s "-screen 0 1280x800x24" scripts/run.sh
MSG
    exit 1
fi

"$ROOT/scripts/install-deps.sh"
echo "Building ..."
"$ROOT/scripts/build.sh" >"${TMPDIR:-/tmp}/orvia-build.log" 2>&1 || {
    tail -40 "${TMPDIR:-/tmp}/orvia-build.log" >&2
    exit 1
}

DATA="${ORVIA_RUN_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/orvia-local}"
SERVER_PORT="${ORVIA_SERVER_PORT:-18443}"
BLOB_PORT="${ORVIA_BLOB_PORT:-10443}"
SERVER="$BUILD/bin/orvia-server"
mkdir -p "$DATA"
chmod 700 "$DATA"

# A certificate for this machine's loopback address, made once.
if [ ! -f "$DATA/cert.pem" ]; then
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$DATA/key.pem" -out "$DATA/cert.pem" -days 825 \
        -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" >/dev/null 2>&1
    chmod 600 "$DATA/key.pem"
fi

# The emulator's well-known development account; its key is public and only good for it.
BLOB_ACCOUNT=devstoreaccount1
BLOB_KEY='Eby8vdM02xNOcqFlqUwJPLlmEtlCDXJ1OUzFT50uSRZ6IFsuFq2UVErCz4I6tq/K1SZFPTOtr/KBHBeksoGMGw=='
BLOB_URL="https://127.0.0.1:$BLOB_PORT/$BLOB_ACCOUNT"

cat >"$DATA/server.ini" <<INI
[listen]
Address=127.0.0.1
Port=$SERVER_PORT
Certificate=$DATA/cert.pem
Key=$DATA/key.pem
[database]
Driver=sqlite
Path=$DATA/orvia.db
[blob]
Endpoint=$BLOB_URL
Account=$BLOB_ACCOUNT
AccountKey=$BLOB_KEY
CaFile=$DATA/cert.pem
INI

# The local publisher's signing key, made once; the program trusts its public half.
if [ ! -f "$DATA/publisher.key" ]; then
    "$SERVER" signing-key --out "$DATA/publisher.key" >"$DATA/publisher.pub"
fi
PUBLISHER_KEY_LINE="$(grep '^PublisherKey=' "$DATA/publisher.pub")"

cat >"$DATA/orvia.ini" <<INI
[server]
HostName=127.0.0.1
Port=$SERVER_PORT
CaFile=$DATA/cert.pem
[stores]
ConfigStoreUrl=$BLOB_URL
SoundStoreUrl=$BLOB_URL
SoundStoreAccount=$BLOB_ACCOUNT
[update]
ProductSignature=Orvia Programmen 2015
$PUBLISHER_KEY_LINE
[security]
CodeCipherKey=OrviaKodNyckel1
CertificateOverrideValue=
LockCode=orvlas
INI

pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT
trap 'exit 130' INT TERM

wait_for_port() {
    for _ in $(seq 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
        sleep 0.1
    done
    echo "Nothing answers on port $1 ($2); see $DATA/$2.log" >&2
    return 1
}

mkdir -p "$DATA/blobs"
"$ROOT/tools/blobstore/node_modules/.bin/azurite-blob" --blobHost 127.0.0.1 --blobPort "$BLOB_PORT" \
    --location "$DATA/blobs" --cert "$DATA/cert.pem" --key "$DATA/key.pem" \
    --skipApiVersionCheck --disableTelemetry --silent >"$DATA/blobstore.log" 2>&1 &
pids+=($!)
wait_for_port "$BLOB_PORT" blobstore

NEW_SCHOOL=0
if [ ! -f "$DATA/orvia.db" ]; then
    "$SERVER" demo --config "$DATA/server.ini" --out "$DATA/idf" >/dev/null
    echo "Created the demonstration school; credential files are in $DATA/idf"
    NEW_SCHOOL=1
fi
"$SERVER" init --config "$DATA/server.ini" >/dev/null
"$SERVER" serve --config "$DATA/server.ini" >"$DATA/server.log" 2>&1 &
pids+=($!)
wait_for_port "$SERVER_PORT" server

cat >"$DATA/FilterSQLConnection.ini" <<INI
[DataSnapCONNECTION]
DriverName=DataSnap
HostName=127.0.0.1
Port=$SERVER_PORT
CommunicationProtocol=https
URLPath=datasnap/D10RestISAPI.dll
DatasnapContext=datasnap/
Filters={}
INI
"$SERVER" publish --config "$DATA/server.ini" --container update --name FilterSQLConnection.ini \
    --file "$DATA/FilterSQLConnection.ini" --content-type text/plain \
    --sign-key "$DATA/publisher.key" >/dev/null
"$SERVER" publish --config "$DATA/server.ini" --container orviainfo --name OrviaInfo.rte \
    --file "$ROOT/config/local/OrviaInfo.html" --content-type text/html >/dev/null

# The three demonstration accounts, activated on this computer once (the chooser shows them).
# A new demonstration school has new accounts: those of an earlier one no longer log in, so
# its login file is put aside.
APPDATA="${XDG_DATA_HOME:-$HOME/.local/share}/Orvia Programmen"
if [ "$NEW_SCHOOL" = 1 ] && [ -f "$APPDATA/OrviaProgLogin.idf" ]; then
    mv -f "$APPDATA/OrviaProgLogin.idf" "$APPDATA/OrviaProgLogin.idf.bak"
    echo "The earlier login file is kept as $APPDATA/OrviaProgLogin.idf.bak"
fi
if [ ! -f "$APPDATA/OrviaProgLogin.idf" ]; then
    mkdir -p "$APPDATA"
    "$SERVER" make-login-file --config "$DATA/server.ini" --out "$APPDATA/OrviaProgLogin.idf" \
        "$DATA/idf/larare.idf" "$DATA/idf/elev.idf" "$DATA/idf/administrator.idf" >/dev/null
fi

echo "Starting Orvia (server https://127.0.0.1:$SERVER_PORT, blob store $BLOB_URL)"
ORVIA_CONFIG="$DATA/orvia.ini" "$BUILD/bin/orvia" "$@"
