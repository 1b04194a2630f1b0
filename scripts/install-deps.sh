#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs. Idempotent, and quick when all are present.
set -euo pipefail

PACKAGES=(
    # build
    cmake ninja-build ccache g++ clang libclang-rt-14-dev
    # Qt 6 (qt6-declarative-dev only because Qt's TextToSpeech CMake package asks for it)
    qt6-base-dev qt6-declarative-dev qt6-multimedia-dev qt6-speech-dev qt6-httpserver-dev
    qt6-charts-dev qt6-websockets-dev libqt6sql6-sqlite libqt6sql6-psql
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
    # speech, audio, reports
    qt6-speech-flite-plugin qt6-speech-speechd-plugin espeak-ng speech-dispatcher pulseaudio
    gstreamer1.0-plugins-good poppler-utils fonts-dejavu-core
    # servers and certificates
    postgresql openssl curl
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
