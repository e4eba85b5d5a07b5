#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those that
# are missing), then configures and builds the program in build/.
#   tools/setup.sh                 install + configure + build (build/)
#   tools/setup.sh --deps-only     only install what is missing
#   tools/setup.sh --fuzz-deps     only what the fuzz targets need (tools/fuzz.sh)
#   tools/setup.sh --package-deps  only what the Debian package needs (tools/package.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libjpeg62-turbo-dev libssl-dev
  libpaho-mqtt-dev libpaho-mqttpp-dev mosquitto mosquitto-clients
  libasan8 libubsan1 libtsan2
  help2man man-db desktop-file-utils appstream
)
# clang with libFuzzer and the coverage tools, for tools/fuzz.sh only.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14)
# dpkg-shlibdeps, for tools/package.sh only.
PACKAGE_PACKAGES=(dpkg-dev)
case "${1:-}" in
  --fuzz-deps) PACKAGES=("${FUZZ_PACKAGES[@]}") ;;
  --package-deps) PACKAGES=("${PACKAGE_PACKAGES[@]}") ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -q
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
case "${1:-}" in --deps-only | --fuzz-deps | --package-deps) exit 0 ;; esac

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
