# Sourced by the scripts: ensure_packages installs the Debian packages of its
# arguments that are missing (apt-get update at most once per script run), so
# a warm machine pays nothing.
ensure_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "setup: installing ${missing[*]}"
    if [ -z "${HUETAP_APT_UPDATED:-}" ]; then
        $sudo apt-get update -qq
        export HUETAP_APT_UPDATED=1
    fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
