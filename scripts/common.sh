# Shared by scripts/run and scripts/test: Debian packages, configure and build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${QN_BUILD_DIR:-$ROOT/build}"

QN_PACKAGES=(
  g++ cmake ninja-build mold pkg-config clang-format
  qt6-base-dev qt6-serialport-dev libgl-dev qt6-translations-l10n
  libgtest-dev libbenchmark-dev
  libsqlite3-dev unixodbc-dev libsqliteodbc
  libqrencode-dev libzint-dev libssl-dev openssl zbar-tools
  libcurl4-openssl-dev
  libxlsxwriter-dev zlib1g-dev
  libxml2-dev
  python3-aiosmtpd
  python3-pyftpdlib
  p7zip-full
  poppler-utils
  fonts-wqy-microhei
  xvfb
)

# What running the program needs beyond building and testing it: xvfb-run
# (and the xauth it calls) for a machine without a display, and sqlite3 for the
# administrator's commands on the embedded databases.
QN_RUN_PACKAGES=(xvfb xauth sqlite3)

qn_install_packages() {
  local missing=()
  for p in "${QN_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # Another installation holding the package lock is waited for (QN_APT_LOCK_WAIT
  # seconds, 300 by default), not taken for a failure.
  local wait=(-o "DPkg::Lock::Timeout=${QN_APT_LOCK_WAIT:-300}")
  $sudo apt-get "${wait[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

# The fast configuration by default, as CI builds: no debug information, sources
# compiled in batches. QN_CMAKE_ARGS replaces it on a first configure (for debug
# information: QN_CMAKE_ARGS="-DQN_DEBUG_INFO=ON -DQN_UNITY_BUILD=OFF").
QN_FAST_CMAKE_ARGS="-DQN_DEBUG_INFO=OFF -DQN_UNITY_BUILD=ON"

qn_configure() {
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    # QN_CMAKE_ARGS: cache settings, split at blanks
    # shellcheck disable=SC2086
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${QN_BUILD_TYPE:-RelWithDebInfo}" \
      ${QN_CMAKE_ARGS-$QN_FAST_CMAKE_ARGS}
  fi
}

qn_build() {
  cmake --build "$BUILD_DIR" "$@"
}
