# Sourced by the scripts: ensure_packages installs the Debian packages of its
# arguments that are missing, in one apt-get run, so a warm machine pays
# nothing. The package lists are refreshed only when apt cannot install from
# the ones it has. Another apt on the machine is waited for, not failed on.
# With HUETAP_LIST_PACKAGES set, the calling script prints the packages it
# would install and stops there (scripts/test.sh installs every stage's
# packages at once, beside the build).
ensure_packages() {
    if [ -n "${HUETAP_LIST_PACKAGES:-}" ]; then
        echo "$@"
        exit 0
    fi
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    local apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900)
    echo "setup: installing ${missing[*]}"
    "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" 2>/dev/null || {
        "${apt[@]}" update -qq
        "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
    }
}
