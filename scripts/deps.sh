#!/usr/bin/env bash
# Installs the Debian 12 packages Vantrel needs to build, run and test, when missing.
set -euo pipefail

# Xvfb, xdotool and openbox run the smoke walk with real X input.
# clang and its sanitizer runtime (not pulled in without recommends) build the
# second, sanitized test suite. poppler-utils' pdftotext reads back the printed PDF files.
# lld links the test programs faster than the default linker.
# qt6-translations-l10n puts Qt's own dialogs and buttons into Italian and French.
pkgs=(build-essential cmake ninja-build pkg-config ccache clang libclang-rt-dev clang-format lld
      qt6-base-dev qt6-translations-l10n libusb-1.0-0-dev libjpeg62-turbo-dev libssl-dev
      libgtest-dev libgmock-dev googletest libbenchmark-dev
      fonts-dejavu-core fonts-liberation2
      xvfb xdotool openbox poppler-utils)

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Please install as root: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
