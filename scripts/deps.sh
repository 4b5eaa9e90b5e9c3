#!/usr/bin/env bash
# Installs the Debian packages that building and testing Varnick need, but only
# those that are missing, so that a second run costs a single dpkg query.
# Sourced by run.sh and test.sh.

varnick_packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-qpa-plugins
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev libstb-dev
  # The picture decoders of an icon import: PNG and GIF.
  libspng-dev libgif-dev
  # The fuzz targets: clang with libFuzzer and its sanitizers.
  clang libclang-rt-14-dev
  xvfb xdotool x11-utils openbox imagemagick fonts-dejavu-core xclip
  # The page's face where the window's own is missing: metric-compatible
  # with Arial, so that the boxes' texts fit as on Windows.
  fonts-liberation
  # The tests' own tools: fixtures and checks in Python, the installed
  # desktop files' validators, the file type database and its two readers
  # (mimetype without a desktop, gio on GNOME), manuals, shell completion,
  # and the Debian package's builder and checker.
  python3
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl libglib2.0-bin
  man-db bash-completion
  dpkg-dev file lintian
  time
  # The accessibility check: a private session bus, the accessibility bus
  # and its Python reader.
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  # The Windows build: the cross compiler, GoogleTest's sources, and Wine
  # with the Windows fonts it brings (the window's own face among them).
  mingw-w64 g++-mingw-w64-x86-64-posix googletest wine wine64 fonts-wine
  # The 32-bit Windows build: its cross compiler, and Wine's 32-bit loader
  # (/usr/lib/wine/wine), which Debian ships only for its i386 architecture;
  # varnick_install_missing adds that architecture when one of these is
  # missing. With it the X libraries that Wine loads when present, as the
  # 64-bit Wine has them here: without XFixes it learns of a new clipboard
  # only seconds later, so a paste just after a copy gets the old one.
  g++-mingw-w64-i686-posix wine32:i386
  libxfixes3:i386 libxi6:i386 libxrandr2:i386 libxrender1:i386 libxinerama1:i386 libxcursor1:i386
  libxcomposite1:i386
  # Packing the Windows programs: the zip, and the installer (wixl builds it,
  # msitools' msibuild adds what wixl cannot say).
  zip wixl msitools
  # The browser build: emscripten, and headless Chromium driven from Python
  # for its tests.
  emscripten chromium chromium-driver python3-selenium
  # and headless Firefox, driven through its own Marionette protocol.
  firefox-esr
)

varnick_install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  # A package of another architecture (NAME:i386) is found only once dpkg
  # takes that architecture. It is added once; the apt-get update below then
  # reads its lists, on this run or, should that fail, on the next (the
  # package is still missing then).
  local add_i386=""
  if [[ "${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    add_i386="dpkg --add-architecture i386 && "
  fi
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      {
        echo "These Debian packages are missing: ${missing[*]}"
        echo "Installing them needs root, and sudo is not installed. As root, run:"
        echo
        echo "  ${add_i386}apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
        echo
        echo "then run this script again."
      } >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "Installing missing packages: ${missing[*]}"
  if [ -n "$add_i386" ]; then
    echo "Adding Debian's i386 architecture, for the 32-bit Wine"
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  "${sudo[@]}" apt-get update -q
  # Through env, because sudo drops the caller's environment.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
