# Sourced by scripts/test.sh: a throwaway PostgreSQL 15 on loopback for the tests.
# pg_start exports ORVIA_TEST_PG_HOST/PORT/USER/PASSWORD; pg_stop stops it and removes its folder.

PG_BIN=/usr/lib/postgresql/15/bin
PG_DIR=""

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

pg_start() {
    if [ ! -x "$PG_BIN/initdb" ]; then
        echo "PostgreSQL 15 is not installed; its tests will be skipped" >&2
        return 0
    fi
    PG_DIR="$(mktemp -d /tmp/orvia-pg.XXXXXX)"
    local port password
    port="$(free_port)"
    password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
    printf '%s\n' "$password" >"$PG_DIR/pwfile"
    local run=()
    if [ "$(id -u)" -eq 0 ]; then
        chown -R postgres:postgres "$PG_DIR"
        run=(runuser -u postgres --)
    fi
    "${run[@]}" "$PG_BIN/initdb" -D "$PG_DIR/data" -U orvia -E UTF8 --locale=C.UTF-8 \
        --auth-local=trust --auth-host=scram-sha-256 --pwfile="$PG_DIR/pwfile" >"$PG_DIR/initdb.log" 2>&1 || {
        cat "$PG_DIR/initdb.log" >&2
        return 1
    }
    "${run[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $PG_DIR -c fsync=off -c max_connections=300" start >/dev/null || {
        cat "$PG_DIR/server.log" >&2
        return 1
    }
    export ORVIA_TEST_PG_HOST=127.0.0.1 ORVIA_TEST_PG_PORT="$port" ORVIA_TEST_PG_USER=orvia
    export ORVIA_TEST_PG_PASSWORD="$password"
}

pg_stop() {
    [ -n "$PG_DIR" ] || return 0
    local run=()
    [ "$(id -u)" -eq 0 ] && run=(runuser -u postgres --)
    "${run[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$PG_DIR"
    PG_DIR=""
}
