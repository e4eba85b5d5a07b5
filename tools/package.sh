#!/usr/bin/env bash
# Builds the Debian package of both programs in build-pkg/ (optimised build for
# /usr) and checks it: only /usr paths, and the Qt 6 and OpenSSL libraries
# among its dependencies. Not part of tools/test.sh.
#   tools/package.sh             build-pkg/zentavovindrel_<version>_<arch>.deb
#   tools/package.sh --install   then install it with apt-get and run 'vindrel-cli scan --sim 1'
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --deps-only
tools/setup.sh --package-deps

# Only what the package holds is built: no tests, no benchmarks. Optimised as
# Debian builds (-O2); the debugging information is stripped when packed.
cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
      -DVINDREL_BENCHMARKS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
cmake --build build-pkg --target zentavovindrel vindrel-cli vindrel_cli_manual
rm -f build-pkg/zentavovindrel_*.deb
(cd build-pkg && cpack -G DEB > /dev/null)
deb=$(echo build-pkg/zentavovindrel_*.deb)
[ -f "$deb" ] || { echo "package: no .deb made" >&2; exit 1; }

outside=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v -e '^\./$' -e '^\./usr/' || true)
if [ -n "$outside" ]; then
  echo "package: paths outside /usr:" "$outside" >&2
  exit 1
fi
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libssl3 libjpeg62-turbo; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || {
    echo "package: Depends lacks $lib: $depends" >&2
    exit 1
  }
done
echo "package: $deb"
echo "Depends: $depends"

if [ "${1:-}" = "--install" ]; then
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  "${SUDO[@]}" apt-get install -y -q "./$deb"
  vindrel-cli scan --sim 1
fi
