# What ./run and ./check share: installing the packages and building. Sourced, with $root set.

# Prints the packages of the named sections of packages.txt.
listed_packages() {
    awk -v wanted=" $* " '
        /^#/ { next }
        /^\[/ { on = index(wanted, " " substr($1, 2, length($1) - 2) " "); next }
        on { for (i = 1; i <= NF; i++) print $i }' "$root/packages.txt"
}

install_packages() {
    local packages missing=() package as_root=()
    mapfile -t packages < <(listed_packages "$@")

    if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
        [ -d "$root/build" ] ||
            echo "This is not a Debian system. The build needs its equivalents of: ${packages[*]}" >&2
        return
    fi

    local installed
    installed=$(dpkg-query -W -f '${db:Status-Status} ${Package}\n' "${packages[@]}" 2>/dev/null || true)
    for package in "${packages[@]}"; do
        grep -qxF "installed $package" <<<"$installed" || missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0

    echo "Installing: ${missing[*]}" >&2
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Install them as root, then try again." >&2; exit 1; }
        as_root=(sudo)
    fi
    "${as_root[@]}" apt-get update -qq >&2
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# build PRESET [TARGET...]
build() {
    local preset=$1
    shift
    [ -f "$root/build/$preset/build.ninja" ] || cmake -S "$root" --preset "$preset" --log-level=WARNING >&2
    cmake --build "$root/build/$preset" --parallel "$(nproc)" ${1:+--target "$@"} >&2
}
