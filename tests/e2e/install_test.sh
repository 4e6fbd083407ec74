#!/usr/bin/env bash
# The installed game: `cmake --install` into a temporary prefix lays out the binary, the content,
# the shipped settings.ini, a desktop entry and an icon. The prefix is made read-only and the game
# is started from another folder by a user who cannot write it (as root, the test runs the game as
# "nobody", since root writes anywhere): it finds its content, copies settings.ini to
# $XDG_CONFIG_HOME/cinder-hollow on the first start, writes log.txt and its saves under
# $XDG_DATA_HOME/cinder-hollow, and loads from there. Nothing is written into the prefix.
set -euo pipefail
build="$(cd "$1" && pwd)"
out="${2:-$(mktemp -d)}"
source "$(dirname "$0")/xvfb_session.sh"
mkdir -p "$out"
tmp=$(mktemp -d)
chmod 755 "$tmp"
prefix="$tmp/prefix"
fail() { echo "$1"; cat "$tmp/stderr.txt" 2>/dev/null || true; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
share="$prefix/share/cinder-hollow"
for f in bin/cinder-hollow share/cinder-hollow/settings.ini share/cinder-hollow/Models/floor.x \
  share/cinder-hollow/Materials/Textures/gr01.png share/cinder-hollow/Sounds \
  share/applications/cinder-hollow.desktop share/pixmaps/cinder-hollow.png; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
grep -qx "Exec=$prefix/bin/cinder-hollow" "$prefix/share/applications/cinder-hollow.desktop" ||
  fail "the desktop entry does not start the installed binary"
grep -qx "Icon=$prefix/share/pixmaps/cinder-hollow.png" "$prefix/share/applications/cinder-hollow.desktop" ||
  fail "the desktop entry names no installed icon"

elsewhere="$tmp/elsewhere" config="$tmp/config" data="$tmp/data" home="$tmp/home"
mkdir -p "$elsewhere" "$config" "$data" "$home"
chmod -R a-w "$prefix"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  # Root ignores permission bits: the game runs as a user that really cannot write the prefix.
  chown nobody "$config" "$data" "$home"
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
if "${run_as[@]}" test -w "$share"; then fail "the test cannot make the installed folder unwritable"; fi

start_x
chmod 755 /tmp/.X11-unix 2>/dev/null || true
start_installed() {
  (cd "$elsewhere" && exec "${run_as[@]}" env HOME="$home" XDG_CONFIG_HOME="$config" \
    XDG_DATA_HOME="$data" "$prefix/bin/cinder-hollow") >"$tmp/stdout.txt" 2>"$tmp/stderr.txt" &
  GAME_PID=$!
}

# The shipped settings: a 1024 x 768 window. The pause menu: "Save Game" and "Load Game" centred
# at x = 512 with their bottom edges at y = 354 and 404, "Quit Game" from x = 517, bottom 504.
sky() { pixel_near "$SHOT" 1 1 77 121 255 && pixel_near "$SHOT" 1022 1 77 121 255; }
darkened() { pixel_near "$SHOT" 1 1 46 73 153 && pixel_near "$SHOT" 1022 1 46 73 153; }
saves="$data/cinder-hollow/Saves"

start_installed
win=$(find_game_window)
xdotool windowfocus --sync "$win" 2>/dev/null || true
wait_screen "$win" "$out/1-first-frame.png" "the sky (content found)" sky || fail "no first frame"
cmp -s "$config/cinder-hollow/settings.ini" "$share/settings.ini" ||
  fail "the shipped settings.ini was not copied to \$XDG_CONFIG_HOME/cinder-hollow"

xdotool mousemove --window "$win" 512 384
xdotool key Escape
wait_screen "$win" "$out/2-pause.png" "the pause menu" darkened || fail "no pause menu"
click_at "$win" 512 334
for _ in $(seq 1 50); do [ -s "$saves/save.json" ] && break; sleep 0.1; done
[ -s "$saves/save.json" ] || fail "Save Game wrote nothing to \$XDG_DATA_HOME/cinder-hollow/Saves"
click_at "$win" 512 334
for _ in $(seq 1 50); do [ -s "$saves/save.json.bak" ] && break; sleep 0.1; done
[ -s "$saves/save.json.bak" ] || fail "the second save kept no backup"
# The load reads that folder: a broken file there is refused, naming it.
cp "$saves/save.json" "$tmp/good.json"
echo garbage > "$saves/save.json"
click_at "$win" 512 384
for _ in $(seq 1 50); do grep -q "not loaded" "$tmp/stderr.txt" && break; sleep 0.1; done
grep -q "^$saves/save.json: not loaded: broken JSON" "$tmp/stderr.txt" ||
  fail "Load Game did not read \$XDG_DATA_HOME/cinder-hollow/Saves/save.json"
cp "$tmp/good.json" "$saves/save.json"
click_at "$win" 512 384
sleep 1
grab_window "$win" "$out/3-loaded.png"
[ "$(grep -c "not loaded" "$tmp/stderr.txt")" -eq 1 ] || fail "the good save did not load"
click_at "$win" 589 484
wait_game
[ "$GAME_CODE" = 0 ] || fail "the installed game ended with $GAME_CODE"
[ "$(wc -l < "$data/cinder-hollow/log.txt")" -eq 11 ] || fail "no start-up log in \$XDG_DATA_HOME"

# Nothing was written into the prefix or the folder the game was started from.
[ -z "$(ls -A "$elsewhere")" ] || fail "the game wrote into the folder it was started from"
[ ! -e "$share/Saves" ] && [ ! -e "$share/log.txt" ] || fail "the game wrote into the prefix"
echo "installed, started from elsewhere, saved and loaded in the XDG folders"
chmod -R u+w "$prefix"
rm -rf "$tmp"
