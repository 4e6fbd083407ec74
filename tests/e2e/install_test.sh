#!/usr/bin/env bash
# The installed game: `cmake --install` into a temporary prefix lays out the binary, the content,
# the shipped settings.ini, the desktop entry, the metainfo, the icons and the man page. The game
# is started from another folder by each player in turn: root, for whom the prefix can be
# written, and a user who cannot write it ("nobody"; run as another user, the test has only that
# user). Whoever runs it, the game copies settings.ini to $XDG_CONFIG_HOME/cinder-hollow on the
# first start, saves and loads in $XDG_DATA_HOME/cinder-hollow, logs to $XDG_STATE_HOME/cinder-hollow
# and writes nothing into the prefix. Each player then changes their settings (an 800 x 600
# window), the game is installed again, and the next start keeps that file and opens that window.
set -euo pipefail
build="$(cd "$1" && pwd)"
out="${2:-$(mktemp -d)}"
source "$(dirname "$0")/xvfb_session.sh"
mkdir -p "$out"
tmp=$(mktemp -d)
chmod 755 "$tmp"
prefix="$tmp/prefix"
fail() { echo "$1"; cat "$tmp/stderr.txt" 2>/dev/null || true; exit 1; }
id=io.github.cinderhollow.CinderHollow

cmake --install "$build" --prefix "$prefix" >/dev/null
share="$prefix/share/cinder-hollow"
for f in bin/cinder-hollow share/cinder-hollow/settings.ini share/cinder-hollow/Models/floor.x \
  share/cinder-hollow/Materials/Textures/gr01.png share/cinder-hollow/Sounds \
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
  "share/icons/hicolor/16x16/apps/$id.png" "share/icons/hicolor/256x256/apps/$id.png" \
  "share/icons/hicolor/scalable/apps/$id.svg" share/man/man6/cinder-hollow.6.gz \
  share/doc/cinder-hollow/copyright; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
# The desktop entry is an installed file like any other, so that uninstalling finds it.
grep -qx "$prefix/share/applications/$id.desktop" "$build/install_manifest.txt" ||
  fail "the desktop entry is missing from install_manifest.txt"
grep -qx "Exec=cinder-hollow" "$prefix/share/applications/$id.desktop" &&
  grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" ||
  fail "the desktop entry does not start cinder-hollow with the icon $id"

elsewhere="$tmp/elsewhere"
mkdir -p "$elsewhere"
chmod 777 "$elsewhere"
players=(self)
if [ "$(id -u)" -eq 0 ]; then players=(root nobody); fi

start_x
chmod 755 /tmp/.X11-unix 2>/dev/null || true
# start_installed PLAYER: the installed binary from another folder, as that player, with the
# player's own home and XDG folders under $tmp/PLAYER.
start_installed() {
  local run_as=()
  if [ "$1" = nobody ]; then run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups); fi
  local home="$tmp/$1"
  (cd "$elsewhere" && exec "${run_as[@]}" env HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" "$prefix/bin/cinder-hollow") \
    >"$tmp/stdout.txt" 2>"$tmp/stderr.txt" &
  GAME_PID=$!
}

# The shipped settings: a 1024 x 768 window. The pause menu: "Save Game" and "Load Game" centred
# at x = 512 with their bottom edges at y = 354 and 404, "Quit Game" from x = 517, bottom 504.
sky() { pixel_near "$SHOT" 1 1 77 121 255 && pixel_near "$SHOT" $((width - 2)) 1 77 121 255; }
darkened() { pixel_near "$SHOT" 1 1 46 73 153 && pixel_near "$SHOT" $((width - 2)) 1 46 73 153; }
# at X Y: a point of the 1024 x 768 back buffer in the window's pixels.
at() { echo $(($1 * width / 1024)) $(($2 * width / 1024)); }
quit_game() {
  xdotool key Escape
  wait_screen "$win" "$out/$player-pause$run.png" "the pause menu" darkened || fail "no pause menu"
  click_at "$win" $(at 589 484)
  wait_game
  [ "$GAME_CODE" = 0 ] || fail "the installed game ended with $GAME_CODE"
}

for player in "${players[@]}"; do
  home="$tmp/$player"
  config="$home/config/cinder-hollow" saves="$home/data/cinder-hollow/Saves"
  mkdir -p "$home"
  if [ "$player" = nobody ]; then
    chown nobody "$home"
    chmod -R a-w "$prefix"
    if setpriv --reuid=nobody --regid=nogroup --clear-groups test -w "$share"; then
      fail "the test cannot make the installed folder unwritable"
    fi
  fi

  # The first start: the shipped settings copied, a save, a second save with its backup, a
  # broken save refused by name and the good one loaded.
  run=1 width=1024
  start_installed "$player"
  win=$(find_game_window)
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  wait_screen "$win" "$out/$player-1-first-frame.png" "the sky (content found)" sky ||
    fail "$player: no first frame"
  cmp -s "$config/settings.ini" "$share/settings.ini" ||
    fail "$player: the shipped settings.ini was not copied to \$XDG_CONFIG_HOME/cinder-hollow"
  pause_and_save "$win" "$out/$player-2-pause.png" "$saves" "$player"
  click_at "$win" 512 334
  for _ in $(seq 1 50); do [ -s "$saves/save.json.bak" ] && break; sleep 0.1; done
  [ -s "$saves/save.json.bak" ] || fail "$player: the second save kept no backup"
  cp "$saves/save.json" "$tmp/good.json"
  echo garbage >"$saves/save.json"
  click_at "$win" 512 384
  for _ in $(seq 1 50); do grep -q "not loaded" "$tmp/stderr.txt" && break; sleep 0.1; done
  grep -q "^$saves/save.json: not loaded: broken JSON" "$tmp/stderr.txt" ||
    fail "$player: Load Game did not read \$XDG_DATA_HOME/cinder-hollow/Saves/save.json"
  cp "$tmp/good.json" "$saves/save.json"
  click_at "$win" 512 384
  sleep 1
  grab_window "$win" "$out/$player-3-loaded.png"
  [ "$(grep -c "not loaded" "$tmp/stderr.txt")" -eq 1 ] || fail "$player: the good save did not load"
  click_at "$win" 589 484
  wait_game
  [ "$GAME_CODE" = 0 ] || fail "$player: the installed game ended with $GAME_CODE"
  [ "$(wc -l <"$home/state/cinder-hollow/log.txt")" -eq 11 ] ||
    fail "$player: no start-up log in \$XDG_STATE_HOME/cinder-hollow"

  # The player's own settings, then the game installed again over the same prefix.
  sed -i 's/^resolution_width=.*/resolution_width=800/; s/^resolution_height=.*/resolution_height=600/' \
    "$config/settings.ini"
  cp "$config/settings.ini" "$tmp/own-settings.ini"
  chmod -R u+w "$prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  if [ "$player" = nobody ]; then chmod -R a-w "$prefix"; fi
  run=2 width=800
  start_installed "$player"
  win=$(find_game_window)
  wait_screen "$win" "$out/$player-4-reinstalled.png" "the sky" sky || fail "$player: no frame after the reinstall"
  xdotool getwindowgeometry "$win" | grep -q "Geometry: 800x600" ||
    fail "$player: after the reinstall the window is not the player's 800 x 600"
  xdotool mousemove --window "$win" 400 300
  quit_game
  cmp -s "$config/settings.ini" "$tmp/own-settings.ini" ||
    fail "$player: the reinstall or the next start changed the player's settings.ini"
done

# Nothing was written into the prefix or the folder the game was started from.
[ -z "$(ls -A "$elsewhere")" ] || fail "the game wrote into the folder it was started from"
[ ! -e "$share/Saves" ] && [ ! -e "$share/log.txt" ] || fail "the game wrote into the prefix"
echo "installed, started from elsewhere by ${players[*]}, saved and loaded in the XDG folders," \
  "the player's settings kept over a reinstall"
chmod -R u+w "$prefix"
rm -rf "$tmp"
