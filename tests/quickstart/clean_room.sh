#!/usr/bin/env bash
# The README's quick start, word for word, on a minimal Debian bookworm made
# for the purpose: debootstrap a scratch root, clone the commit under test
# into it, and run the two commands of the fenced block under "## Quick start"
# in a chroot, as root, from the clone. Exits non-zero when either command
# fails, so the quick start cannot ask for less than the build needs.
#
# Usage (as root, with debootstrap installed):
#   tests/quickstart/clean_room.sh [SCRATCH_DIR]
# SCRATCH_DIR defaults to build/clean_room; it must be new or made by an
# earlier run. The root made in it (in memory, about 1.5 GB) is removed at
# the end (kept with VELLICOR_CLEAN_ROOM_KEEP=1); the output of each command stays beside it in
# commandN.log. The Debian mirror is the
# machine's own (its apt sources), or VELLICOR_DEBIAN_MIRROR. The packages
# debootstrap fetches are kept in build/debootstrap-cache for the next run;
# nothing of the build itself is.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
scratch=${1:-$repo/build/clean_room}
scratch=$(mkdir -p "$scratch" && cd "$scratch" && pwd)
root=$scratch/root
marker=$scratch/.vellicor-clean-room
clone_in_root=/root/vellicor
suite=bookworm

fail() {
  echo "clean_room: $*" >&2
  exit 1
}

[ "$(id -u)" = 0 ] || fail "must run as root (it makes a chroot)"
# The scratch folder is emptied: only one that is new or was made here.
if [ -n "$(ls -A "$scratch")" ] && [ ! -f "$marker" ]; then
  fail "$scratch is not empty and was not made by this script"
fi
touch "$marker"
command -v debootstrap >/dev/null || fail "debootstrap is not installed"

# The two commands, read from the README of the commit under test: the first
# fenced sh block after the "## Quick start" heading, one command a line.
commit=$(git -C "$repo" rev-parse HEAD)
readme_commands() {
  awk '
    /^## / { in_section = ($0 == "## Quick start") ; next }
    in_section && !in_block && /^```sh[[:space:]]*$/ { in_block = 1; next }
    in_block && /^```/ { exit }
    in_block && NF { print }
  '
}
mapfile -t commands < <(git -C "$repo" show "$commit:README.md" | readme_commands)
[ "${#commands[@]}" = 2 ] ||
  fail "expected two commands in the sh block under \"## Quick start\" of README.md, found ${#commands[@]}"

# A mirror of the main archive from the machine's apt sources, in either the
# one-line format (sources.list, *.list) or deb822 (*.sources): the first
# "deb" entry with a release suite (no -security, -updates, -backports).
machine_mirror() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$file" |
      awk '$1 == "deb" && $3 !~ /-|\// { print $2 }'
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # One paragraph per entry; fields may be folded over indented lines.
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled !~ /^[[:space:]]*no/)
          for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++)
            if (suites[j] !~ /-|\//) { print uris[i]; break }
        types = ""; enabled = ""; nu = 0; ns = 0; field = ""
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      /^[^[:space:]][^:]*:/ {
        field = tolower(substr($0, 1, index($0, ":") - 1))
        value = substr($0, index($0, ":") + 1)
      }
      /^[[:space:]]/ { value = $0 }
      {
        if (field == "types") types = types " " value
        else if (field == "enabled") enabled = value
        else if (field == "uris") { n = split(value, more, " "); for (k = 1; k <= n; k++) uris[++nu] = more[k] }
        else if (field == "suites") { n = split(value, more, " "); for (k = 1; k <= n; k++) suites[++ns] = more[k] }
      }
      END { flush() }
    ' "$file"
  done
}
mirror=${VELLICOR_DEBIAN_MIRROR:-$(machine_mirror | head -n 1)}
[ -n "$mirror" ] || fail "no Debian mirror in the machine's apt sources; set VELLICOR_DEBIAN_MIRROR"

# The root lives in memory (a tmpfs: no disk writes for dpkg to wait on, and
# gone at its unmount); the machine's /proc, /sys and /dev are bound into it.
system_mounts=("$root/proc" "$root/sys" "$root/dev" "$root/dev/pts")
unmount() {
  local point
  for point in "$@"; do
    if mountpoint -q "$point"; then umount "$point" || umount -l "$point"; fi
  done
}
unmount_system() {
  unmount "$root/dev/pts" "$root/dev" "$root/sys" "$root/proc"
}
# Never delete through a mount point still in place (that would reach the
# machine's own /dev).
remove_root() {
  local point
  for point in "${system_mounts[@]}"; do
    if mountpoint -q "$point"; then
      echo "clean_room: $point is still mounted; $root is left in place" >&2
      return 1
    fi
  done
  unmount "$root"
  if [ -e "$root" ]; then rm -rf --one-file-system "$root"; fi
}
finish() {
  local status=$?
  trap - EXIT INT TERM
  unmount_system
  if [ "${VELLICOR_CLEAN_ROOM_KEEP:-0}" = 1 ]; then
    echo "clean_room: $root is kept (umount $root to free its memory)" >&2
  else
    remove_root || status=1
  fi
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM

unmount_system
remove_root
mkdir -p "$root" "$repo/build/debootstrap-cache"
mount -t tmpfs -o size=8g,mode=0755 clean-room "$root"

started=$SECONDS
echo "clean_room: debootstrap $suite from $mirror"
includes=()
case $mirror in https:*) includes=(--include=ca-certificates) ;; esac
debootstrap --variant=minbase "${includes[@]}" --cache-dir="$repo/build/debootstrap-cache" \
  "$suite" "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 ||
  { tail -n 30 "$scratch/debootstrap.log" >&2; fail "debootstrap failed (log: $scratch/debootstrap.log)"; }
echo "clean_room: root made in $((SECONDS - started)) s"

# The commit under test, not the working tree's edits.
git init -q "$root$clone_in_root"
git -C "$root$clone_in_root" fetch -q --depth 1 "file://$repo" "$commit"
git -C "$root$clone_in_root" checkout -q --detach FETCH_HEAD
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "clean_room: uncommitted changes are not part of the test (commit $commit)" >&2
fi

cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# No service starts inside the chroot (the usual guard of a package installed
# outside a booted system).
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
mount --bind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"

number=0
for command in "${commands[@]}"; do
  number=$((number + 1))
  log=$scratch/command$number.log
  echo "clean_room: command $number: $command"
  step_started=$SECONDS
  # A root shell's environment, nothing inherited from the machine, in the clone.
  if ! chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/sh -c 'cd "$1" && eval "$2"' sh "$clone_in_root" "$command" </dev/null >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    fail "command $number of the README's quick start failed on a fresh $suite (log: $log)"
  fi
  # What a reader would look at: the test summary, else the last lines.
  if grep -q '% tests passed' "$log"; then sed -n '/% tests passed/,$p' "$log"; else tail -n 12 "$log"; fi
  echo "clean_room: command $number passed in $((SECONDS - step_started)) s (log: $log)"
done
echo "clean_room: the README's quick start passes on a fresh $suite ($((SECONDS - started)) s)"
