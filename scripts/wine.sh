# shellcheck shell=bash
# Sourced by the scripts that run the saver under Wine (scripts/run.sh, and
# through bench/wine/session.sh scripts/bench.sh and scripts/soak-wine.sh).
# Debian 14 has no Wine (it waits in unstable), and unstable's Wine 10 keeps
# wineserver beside its loader in the architecture's wine/ folder under
# /usr/lib, not in /usr/bin: that folder joins the end of the PATH, so the
# wine in /usr/bin still starts first.

# Puts wineserver on the PATH; fails when there is none.
blc_wine_path() {
  local server
  command -v wineserver >/dev/null && return 0
  for server in /usr/lib/*/wine/wineserver /usr/lib/wine/wineserver; do
    if [[ -x $server ]]; then
      export PATH=$PATH:${server%/*}
      return 0
    fi
  done
  return 1
}

# Fails with one line saying that Wine is missing and how to get it.
blc_need_wine() {
  local who=$1 codename=""
  command -v wine >/dev/null && command -v wineboot >/dev/null && blc_wine_path && return 0
  [[ -r /etc/os-release ]] && codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [[ $codename == forky ]]; then
    echo "$who: Wine is missing: Debian 14 (forky) has none; install wine and wine64 from unstable (sid in the apt sources, then apt-get install -t sid wine wine64), or run the Linux saver (build/linux/binaryledclock --saver)." >&2
  else
    echo "$who: Wine is missing: install it with scripts/deps.sh run (as root), or apt-get install wine wine64." >&2
  fi
  return 1
}
