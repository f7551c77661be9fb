# Shared set-up of scripts/run, scripts/test and scripts/build-matrix: installs the
# Debian packages of packaging/debian-packages.txt that are missing, and builds.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# Jobs for the compiler and CTest: every core this process may use, or KBX_JOBS.
jobs=${KBX_JOBS:-$(nproc)}

ensure_packages() {
    local missing=() pkg
    while read -r pkg; do
        case "$pkg" in ''|'#'*) continue ;; esac
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done < "$top/packaging/debian-packages.txt"
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Kobaltix needs these Debian packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# configure_and_build DIR [CMAKE OPTIONS...]: an incremental build in build/DIR, its
# options applied to a folder made before as well.
configure_and_build() {
    local dir="$top/build/$1"; shift
    cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

# The CMake options of a build as Debian builds its packages: dpkg-buildflags with every
# hardening feature, the preprocessor's flags among the compiler's (CMake reads no
# CPPFLAGS). Stack clash and control-flow protection are on by default from dpkg 1.22;
# bookworm's needs them asked for. Run from the top folder, whose path -ffile-prefix-map
# then takes out. The prefix is the package's, so that the PDF writer's module goes
# where the libraries of a package go (the multiarch folder, no ldconfig).
debian_flags() {
    (cd "$top" && DEB_BUILD_MAINT_OPTIONS=hardening=+all \
        DEB_CXXFLAGS_MAINT_APPEND="-fstack-clash-protection -fcf-protection" dpkg-buildflags --get "$1")
}
debian_build_options() {
    echo "-DCMAKE_CXX_FLAGS=$(debian_flags CPPFLAGS) $(debian_flags CXXFLAGS)"
    echo "-DCMAKE_EXE_LINKER_FLAGS=$(debian_flags LDFLAGS)"
    echo "-DCMAKE_MODULE_LINKER_FLAGS=$(debian_flags LDFLAGS)"
    echo "-DCMAKE_INSTALL_PREFIX=/usr"
}

# The locale tests run under a German locale, whose decimal comma the program must ignore:
# made for the whole machine by root, else in the build folder for these runs alone.
ensure_test_locale() {
    grep -qi '^de_DE\.utf-\?8$' <<<"$(locale -a 2>/dev/null)" && return 0
    if [ "$(id -u)" -eq 0 ]; then
        localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "de_DE.UTF-8 could not be made; the locale tests will skip"
    elif mkdir -p "$top/build/locale" && localedef -i de_DE -f UTF-8 "$top/build/locale/de_DE.UTF-8"; then
        export LOCPATH=$top/build/locale
    else
        echo "de_DE.UTF-8 could not be made; the locale tests will skip"
    fi
}

export_test_environment() {
    export QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}

# run_tests DIR: the whole suite of build/DIR on a private session bus that ends with it.
run_tests() {
    dbus-run-session -- ctest --test-dir "$top/build/$1" --output-on-failure -j "$jobs"
}
