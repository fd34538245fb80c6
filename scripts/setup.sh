#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and fuzzing Orvid needs.
# Safe to run again: apt-get runs only when a package is missing. Needs root (or sudo).
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache clang clang-14 libclang-rt-14-dev lld pkg-config python3
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  locales-all # a comma-decimal locale for the number-text tests
  # engine libraries
  zlib1g-dev libpng-dev libzstd-dev libbrotli-dev libminizip-dev libmbedtls-dev libicu-dev
  libpolyclipping-dev # polygon booleans and offsets
  libturbojpeg0-dev libwebp-dev # the JPEG and WebP codecs
  libjpeg-turbo-progs # djpeg, the independent decode the JPEG test pixels were checked against
  libminiupnpc-dev # UPnP discovery and port mapping
  libastcenc-dev # ASTC block decoding
  # comparison libraries, linked into the benchmarks only
  libabsl-dev liblua5.4-dev libglm-dev rapidjson-dev libmsgpack-dev libsimdjson-dev
  libssl-dev libqhull-dev libstb-dev # Base64, hulls and Delaunay, rectangle packing
  libcurl4-openssl-dev # the HTTP download
  liblcms2-dev # colour transforms, for the sRGB transfer
  libsquish-dev # BC1 block decoding
  lua5.4 # the interpreter whose start-up the engine's start-up is compared with
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages already installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
