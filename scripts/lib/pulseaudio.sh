# Sourced by scripts/test.sh: a private PulseAudio with a null sink, a null source and a fake
# microphone, so sound plays and records on a machine without a sound card. The microphone
# "orvia_mic" hears what is played into the sink "orvia_mic_feed" (for example with pacat).
# (A pipe source would be simpler, but this PulseAudio's pipe source aborts on reads that end
# inside a sample.) pulse_start exports ORVIA_TEST_PULSE=1 and ORVIA_TEST_MIC_SINK.

PULSE_DIR=""

pulse_start() {
    if ! command -v pulseaudio >/dev/null 2>&1; then
        echo "PulseAudio is not installed; the tests that play and record real sound are skipped" >&2
        return 0
    fi
    PULSE_DIR="$(mktemp -d /tmp/orvia-pulse.XXXXXX)"
    mkdir -p "$PULSE_DIR/runtime" "$PULSE_DIR/home"
    chmod 700 "$PULSE_DIR/runtime"
    # The daemon lives in its own runtime folder; clients find it through PULSE_SERVER.
    (
        export HOME="$PULSE_DIR/home" XDG_RUNTIME_DIR="$PULSE_DIR/runtime"
        pulseaudio -D --exit-idle-time=-1 --disallow-exit --system=false -n \
            --load="module-native-protocol-unix socket=$PULSE_DIR/native auth-anonymous=1" \
            --load="module-null-sink sink_name=orvia_null" \
            --load="module-null-source source_name=orvia_silence" \
            --load="module-null-sink sink_name=orvia_mic_feed format=s16le rate=11025 channels=1" \
            --load="module-remap-source source_name=orvia_mic master=orvia_mic_feed.monitor format=s16le rate=11025 channels=1" \
            --log-target=file:"$PULSE_DIR/pulse.log" >/dev/null 2>&1
    ) || {
        echo "PulseAudio did not start; the tests that play and record real sound are skipped" >&2
        cat "$PULSE_DIR/pulse.log" >&2 2>/dev/null || true
        PULSE_DIR=""
        return 0
    }
    for _ in $(seq 50); do
        [ -S "$PULSE_DIR/native" ] && break
        sleep 0.1
    done
    export PULSE_SERVER="unix:$PULSE_DIR/native"
    pactl set-default-sink orvia_null >/dev/null 2>&1 || true
    pactl set-default-source orvia_mic >/dev/null 2>&1 || true
    export ORVIA_TEST_PULSE=1 ORVIA_TEST_MIC_SINK=orvia_mic_feed
}

pulse_stop() {
    [ -n "$PULSE_DIR" ] || return 0
    # --disallow-exit refuses "pactl exit", so the daemon is stopped by its process id.
    local pid
    pid="$(cat "$PULSE_DIR/runtime/pulse/pid" 2>/dev/null || true)"
    if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -rf "$PULSE_DIR"
    PULSE_DIR=""
}
