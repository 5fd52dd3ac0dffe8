#!/usr/bin/env bash
# The Debian package as a shop gets it: built (make package), checked (lintian, the desktop entry,
# the AppStream metainfo), installed into a fresh Debian root made with debootstrap from the mirror
# apt uses here, and used there by an ordinary user: a demo shop, a delivery note to PDF, a report to
# a workbook, a support bundle, the desktop program up to its login window. Then the package is
# purged and the user's shop must still be there.
#
#   bash scripts/package-test.sh [BUILD]     (as root: debootstrap and chroot need it)
#
# The root lives in a temporary folder and is removed at the end, /proc unmounted first.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
started=$(date +%s)
say() { echo "package-test: $*"; }
fail() {
  say "FAILED: $*"
  exit 1
}

if [ "$(id -u)" -ne 0 ]; then
  exec sudo -E bash "$0" "$@"
fi

make --no-print-directory package BUILD="$BUILD"
arch=$(dpkg --print-architecture)
version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="$BUILD/velmora_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no package $deb"
say "$deb: $(du -k "$deb" | cut -f1) KB"
dpkg-deb -f "$deb" Depends Recommends Suggests

# lintian as an ordinary user would run it; any error fails.
lint_rc=0
lint=$(lintian --fail-on error --display-info "$deb" 2>&1) || lint_rc=$?
say "lintian (errors, warnings and notes):"
echo "$lint" | grep -v 'running with root privileges' || echo "  (nothing)"
[ "$lint_rc" -eq 0 ] || fail "lintian reports an error"

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-package-test.XXXXXX")
root="$work/root"
cleanup() {
  # Nothing may stay mounted in the root before it is removed.
  if mountpoint -q "$root/proc" 2>/dev/null; then umount "$root/proc" || umount -l "$root/proc"; fi
  if grep -q " $root/" /proc/mounts; then
    say "left $work in place: something is still mounted in it"
    return
  fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

dpkg-deb -x "$deb" "$work/extracted"
desktop-file-validate "$work"/extracted/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$work"/extracted/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"

# The mirror apt uses for a suite: one-line sources and deb822 .sources alike.
mirror_for() {
  local suite=$1
  {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      awk -v s="$suite" '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                                       if ($(i + 1) == s) print $i }'
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
      awk -v s="$suite" 'BEGIN { RS = ""; FS = "\n" }
        { uri = ""; suites = ""; types = ""
          for (i = 1; i <= NF; i++) {
            if ($i ~ /^URIs:/) uri = $i; if ($i ~ /^Suites:/) suites = $i; if ($i ~ /^Types:/) types = $i }
          sub(/^URIs:[ \t]*/, "", uri); sub(/^Suites:[ \t]*/, "", suites); sub(/^Types:[ \t]*/, "", types)
          if (types !~ /(^|[ \t])deb([ \t]|$)/) next
          n = split(suites, a, /[ \t]+/)
          for (j = 1; j <= n; j++) if (a[j] == s) { split(uri, u, /[ \t]+/); print u[1] } }'
  } | head -n 1
}
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(mirror_for "$codename")
security=$(mirror_for "$codename-security")
[ -n "$mirror" ] || fail "no Debian mirror for $codename in /etc/apt/sources.list*"
say "debootstrap $codename from $mirror"
t0=$(date +%s)
debootstrap --variant=minbase "$codename" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 20 "$work/debootstrap.log"; fail "debootstrap"; }
say "debootstrap took $(($(date +%s) - t0)) s"
{
  echo "deb $mirror $codename main"
  echo "deb $mirror $codename-updates main"
  [ -z "$security" ] || echo "deb $security $codename-security main"
} >"$root/etc/apt/sources.list"
# apt's proxy settings, where the machine has any.
for conf in /etc/apt/apt.conf.d/*; do
  if grep -qi 'proxy' "$conf" 2>/dev/null; then cp "$conf" "$root/etc/apt/apt.conf.d/"; fi
done
# No service starts inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
t0=$(date +%s)
in_root apt-get update -qq
cp "$deb" "$root/tmp/velmora.deb"
in_root apt-get install -y -qq --no-install-recommends /tmp/velmora.deb >"$work/install.log" 2>&1 ||
  { tail -n 30 "$work/install.log"; fail "the package does not install"; }
say "installed with its dependencies in $(($(date +%s) - t0)) s"

in_root useradd --create-home --shell /bin/bash shop
uid=$(in_root id -u shop)
gid=$(in_root id -g shop)
as_shop() {
  chroot --userspec="$uid:$gid" "$root" env -i HOME=/home/shop USER=shop LOGNAME=shop LANG=C.UTF-8 \
    PATH=/usr/bin:/bin XDG_RUNTIME_DIR="/run/user/$uid" "$@"
}
# What a desktop session gives each user.
mkdir -p "$root/run/user/$uid"
chown "$uid:$gid" "$root/run/user/$uid"
chmod 700 "$root/run/user/$uid"
shop="$root/home/shop/.local/share/Velmora"

as_shop velmora-admin init --demo || fail "velmora-admin init --demo"
[ -f "$shop/trfp.db" ] || fail "no database in the user's data folder"
[ -f "$shop/templates/三联送货单.fr3" ] || fail "the shipped templates were not copied into the user's shop"
note=$(sqlite3 "$shop/trfp.db" 'SELECT "送货单号" FROM shd ORDER BY "送货单号" LIMIT 1')
[ -n "$note" ] || fail "the demo shop has no delivery note"

as_shop velmora-admin print-note "$note" --pdf /home/shop/note.pdf || fail "print-note $note"
pdftotext "$root/home/shop/note.pdf" - | grep -q "$note" || fail "the note's PDF does not show $note"
say "print-note $note: $(du -k "$root/home/shop/note.pdf" | cut -f1) KB PDF"

as_shop velmora-admin report 利润统计 --xlsx /home/shop/profit.xlsx || fail "report 利润统计"
[ "$(head -c 2 "$root/home/shop/profit.xlsx")" = "PK" ] || fail "the report is no workbook"

as_shop velmora-admin support-bundle /home/shop/support.zip || fail "support-bundle"
[ "$(head -c 2 "$root/home/shop/support.zip")" = "PK" ] || fail "the support bundle is no zip file"

# The desktop program, offscreen, as far as its login window.
as_shop env QT_QPA_PLATFORM=offscreen velmora >"$work/velmora.out" 2>&1 &
gui=$!
for _ in $(seq 1 60); do
  grep -q '显示登录窗口' "$shop/velmora.log" 2>/dev/null && break
  kill -0 "$gui" 2>/dev/null || break
  sleep 0.5
done
if ! grep -q '显示登录窗口' "$shop/velmora.log" 2>/dev/null; then
  kill "$gui" 2>/dev/null || true
  cat "$work/velmora.out"
  fail "velmora did not reach its login window"
fi
kill -0 "$gui" 2>/dev/null || fail "velmora ended at its login window"
kill "$gui" 2>/dev/null || true
wait "$gui" 2>/dev/null || true
say "velmora started to its login window"
grep -E '显示登录窗口|velmora-admin (init|print-note)' "$shop/velmora.log" | head -n 5

in_root apt-get purge -y -qq velmora >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "purge"; }
[ ! -e "$root/usr/bin/velmora" ] && [ ! -e "$root/usr/share/velmora" ] || fail "the package left its files"
for kept in trfp.db velmora.log templates/三联送货单.fr3; do
  [ -e "$shop/$kept" ] || fail "the user's $kept went with the package"
done
say "purged; the user's shop stays"

say "passed in $(($(date +%s) - started)) s"
