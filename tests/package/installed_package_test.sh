#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package on this machine: dpkg -i installs it, a new normal user starts the game the
# way the desktop does (the desktop entry's Exec line, on the PATH a login gives) on an X server
# of its own, and the game keeps that player's files in the XDG folders' defaults: the shipped
# settings copied to ~/.config/cinder-hollow, a save from the pause menu in
# ~/.local/share/cinder-hollow/Saves, the log in ~/.local/state/cinder-hollow. The player's
# changed settings survive the package installed again; dpkg -r takes the game away and leaves
# the player's files. The user and, on any failure, the package are removed at the end.
# usage: installed_package_test.sh PACKAGE.deb APP_ID [OUT_DIR]
set -euo pipefail
deb="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
id="$2"
out="${3:-$(mktemp -d)}"
source "$(dirname "$0")/../e2e/xvfb_session.sh"
mkdir -p "$out"
[ "$(id -u)" -eq 0 ] || { echo "installing a package needs root"; exit 1; }
if dpkg-query -W -f='${Status}' cinder-hollow 2>/dev/null | grep -q "ok installed"; then
  echo "a cinder-hollow package is installed already; this test installs and removes its own"
  exit 1
fi

player="cinder-player-$$"
useradd -m -s /bin/bash "$player"
home=$(getent passwd "$player" | cut -d: -f6)
log=$(mktemp)
chmod 644 "$log"
finish() {
  cleanup
  dpkg-query -W -f='${Status}' cinder-hollow 2>/dev/null | grep -q "ok installed" &&
    dpkg -r cinder-hollow >/dev/null 2>&1
  userdel -r "$player" 2>/dev/null || true
  rm -f "$log"
}
trap finish EXIT
fail() { echo "$1"; cat "$log" 2>/dev/null || true; exit 1; }

dpkg -i "$deb" >/dev/null || fail "dpkg -i $deb failed"
entry="/usr/share/applications/$id.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -n "$exec_line" ] || fail "no Exec line in $entry"

start_x
chmod 755 /tmp/.X11-unix 2>/dev/null || true
runuser -u "$player" -- env -i HOME="$home" USER="$player" DISPLAY="$DISPLAY" \
  PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games SDL_AUDIODRIVER=dummy \
  sh -c "cd && exec $exec_line" >"$log" 2>&1 &
GAME_PID=$!

# The shipped settings: a 1024 x 768 window; the pause menu's "Save Game" at (512, 334), "Quit
# Game" at (589, 484).
sky() { pixel_near "$SHOT" 1 1 77 121 255 && pixel_near "$SHOT" 1022 1 77 121 255; }
darkened() { pixel_near "$SHOT" 1 1 46 73 153 && pixel_near "$SHOT" 1022 1 46 73 153; }
win=$(find_game_window) || fail "the installed game's window did not appear"
xdotool windowfocus --sync "$win" 2>/dev/null || true
wait_screen "$win" "$out/1-first-frame.png" "the sky (content found)" sky || fail "no first frame"
config="$home/.config/cinder-hollow" saves="$home/.local/share/cinder-hollow/Saves"
cmp -s "$config/settings.ini" /usr/share/games/cinder-hollow/settings.ini ||
  fail "the shipped settings were not copied to ~/.config/cinder-hollow"
pause_and_save "$win" "$out/2-pause.png" "$saves" "$player"
click_at "$win" 589 484
wait_game
[ "$GAME_CODE" = 0 ] || fail "the installed game ended with $GAME_CODE"
[ -s "$home/.local/state/cinder-hollow/log.txt" ] || fail "no log in ~/.local/state/cinder-hollow"
[ "$(stat -c %U "$saves/save.json")" = "$player" ] || fail "the save does not belong to the player"

# The package installed again leaves the player's settings as the player made them.
echo "; the player's own line" >>"$config/settings.ini"
cp "$config/settings.ini" "$out/own-settings.ini"
dpkg -i "$deb" >/dev/null || fail "installing the package again failed"
cmp -s "$config/settings.ini" "$out/own-settings.ini" || fail "installing again changed ~/.config"

dpkg -r cinder-hollow >/dev/null || fail "dpkg -r cinder-hollow failed"
[ ! -e /usr/games/cinder-hollow ] && [ ! -e /usr/share/games/cinder-hollow ] && [ ! -e "$entry" ] ||
  fail "dpkg -r left the game's files"
for f in "$config/settings.ini" "$saves/save.json" "$home/.local/state/cinder-hollow/log.txt"; do
  [ -s "$f" ] || fail "removing the package took the player's $f"
done
echo "installed with dpkg, played from the desktop entry by $player, reinstalled and removed;" \
  "the player's files stay"
