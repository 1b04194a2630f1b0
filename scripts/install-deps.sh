#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs. Idempotent, and quick when all are present.
set -euo pipefail

PACKAGES=(
    # build
    cmake ninja-build ccache g++ clang libclang-rt-14-dev
    # update packages are read with libarchive, published files signed with OpenSSL
    libarchive-dev libssl-dev
    # Qt 6 (qt6-declarative-dev only because Qt's TextToSpeech CMake package asks for it)
    qt6-base-dev qt6-declarative-dev qt6-multimedia-dev qt6-speech-dev qt6-httpserver-dev
    qt6-charts-dev libqt6charts6 qt6-websockets-dev qt6-svg-dev libqt6svg6 libqt6sql6-sqlite
    libqt6sql6-psql
    # tests and benchmarks; the school's day also runs on real desktops of its own: an X server,
    # a window manager, a real pointer and keyboard, and the Swedish locale
    libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-xkb-utils wrk openbox xdotool locales
    # Runtime plugins, each named: the install skips recommended packages, so nothing that
    # is only loaded at run time comes along by itself.
    #   Qt: platforms (xcb, offscreen) and image formats in libqt6gui6, TLS backends in
    #   libqt6network6, the print dialog's CUPS backend in libqt6printsupport6, the SVG image
    #   and icon engines in libqt6svg6, the GStreamer backend in libqt6multimedia6, the SQL
    #   drivers, the speech engines, and Qt's own Swedish texts in qt6-translations-l10n.
    libqt6gui6 libqt6network6 libqt6printsupport6 libqt6multimedia6 qt6-translations-l10n
    qt6-speech-flite-plugin qt6-speech-speechd-plugin
    #   Speech: speech-dispatcher's espeak-ng output module and its voices.
    speech-dispatcher speech-dispatcher-audio-plugins speech-dispatcher-espeak-ng espeak-ng
    espeak-ng-data
    #   Sound: the sound server, and GStreamer's wave parser, converters and PulseAudio sink.
    pulseaudio pulseaudio-utils gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    # reports and fonts; OpenDyslexic is offered to dyslexic students in every font choice
    poppler-utils fonts-dejavu-core fonts-opendyslexic
    # what a screen reader sees: the AT-SPI bus on a D-Bus session, and a reader of its tree
    at-spi2-core dbus dbus-daemon python3-pyatspi gir1.2-atspi-2.0 python3-gi
    # the desktop opener Qt runs for the manuals folder and saved PDFs
    xdg-utils
    # servers and certificates; Node.js runs the blob store emulator
    postgresql openssl curl nodejs
    # several servers behind a TLS load balancer, as a district runs them; the monitoring that
    # scrapes the server's metrics
    haproxy prometheus
    # Debian packages and their checks
    lintian desktop-file-utils appstream
    # a browser's presentation timing (bench/browser), driven headless over the DevTools protocol
    chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Debian's nodejs comes without npm; other builds of nodejs bring their own.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=()
    if [ "$(id -u)" -ne 0 ]; then
        SUDO=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${SUDO[@]}" apt-get update -qq
    "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
    # The tests run a Prometheus of their own on loopback; the packaged service would listen on
    # every address of this machine.
    if [[ " ${missing[*]} " == *" prometheus "* ]] && [ -d /run/systemd/system ]; then
        "${SUDO[@]}" systemctl disable --now prometheus.service >/dev/null 2>&1 || true
    fi
fi

# The Swedish locale the school's day runs in on its desktops.
if ! locale -a 2>/dev/null | grep -qi '^sv_SE\.utf-\?8$'; then
    echo "Generating the locale sv_SE.UTF-8"
    SUDO=()
    [ "$(id -u)" -ne 0 ] && SUDO=(sudo)
    "${SUDO[@]}" sed -i 's/^# *sv_SE.UTF-8 UTF-8/sv_SE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^sv_SE.UTF-8 UTF-8' /etc/locale.gen || echo 'sv_SE.UTF-8 UTF-8' | "${SUDO[@]}" tee -a /etc/locale.gen >/dev/null
    "${SUDO[@]}" locale-gen >/dev/null
fi

# The Azure-Blob-compatible store for local runs and tests, pinned in its lock file.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BLOBSTORE="$ROOT/tools/blobstore"
if [ ! -x "$BLOBSTORE/node_modules/.bin/azurite-blob" ]; then
    echo "Installing the blob store emulator (npm)"
    npm ci --prefix "$BLOBSTORE" --no-audit --no-fund --loglevel=error
fi

# The DevTools client of the browser timing bench, pinned in its lock file; it downloads no
# browser (Debian's chromium above is the one driven).
BROWSERBENCH="$ROOT/bench/browser"
if [ ! -d "$BROWSERBENCH/node_modules/puppeteer-core" ]; then
    echo "Installing the browser timing bench's DevTools client (npm)"
    npm ci --prefix "$BROWSERBENCH" --no-audit --no-fund --loglevel=error
fi
