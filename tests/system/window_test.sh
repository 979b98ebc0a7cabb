# The players' program in a real window, played with real pointer and key events, and heard through SDL's disk driver.
source "$(dirname "$0")/../support/shell.sh"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export ASAN_OPTIONS=detect_leaks=0  # the X and GL drivers leak, and are unloaded before they can be named

Xvfb -displayfd 3 -screen 0 1000x900x24 3>display 2>/dev/null &
eventually "no X server" test -s display
export DISPLAY=:$(cat display)

start() {
  "$build/solvane" --data-dir data 2>said &
  game=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Solvane$')
}
stored() { [[ $(sqlite3 -readonly data/solvanesave "SELECT value FROM store WHERE key = '$1'" 2>/dev/null) == "$2" ]]; }

# The window is made wider than the stage, which then lies 100 pixels in, at one pixel to the unit.
click() { xdotool mousemove --window "$window" $(($1 + 100)) "$2" click 1 sleep 0.15; }
skip_to_home() { click 416 540 && click 330 482 && sleep 1 && stored gold 1000; }

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=heard.raw start
xdotool windowmove "$window" 0 0 windowsize --sync "$window" 680 800
eventually "the opening, the title and the tutorial's skip did not lead to a save" skip_to_home

# Close the news, open the name dialog from the options, and type.
rename() {
  click 440 104 && click 440 333 && click 148 418 && click 390 347
  xdotool type --delay 40 "Pipx" && xdotool key BackSpace Escape && click 240 494 && sleep 0.3 && stored namex Pip
}
eventually "a typed name was not saved" rename
sleep 2
# Closed, it ends promptly: nothing it leaves behind is waited for long.
started=$(date +%s%N)
kill -TERM $game
wait $game || fail "the game did not end cleanly: $(cat said)"
(( ($(date +%s%N) - started) / 1000000 < 1000 )) || fail "the game took $((($(date +%s%N) - started) / 1000000)) ms to end"

# loudness FILE [EFFECT...]: the RMS amplitude of a recording (the game mixes in floats), or a part of it.
loudness() { sox -t raw -r 44100 -e floating-point -b 32 -c 2 "$1" -n "${@:2}" stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }
# The last two seconds had no tap in them: what plays there is the tune.
awk "BEGIN { exit !($(loudness heard.raw trim -1.5) > 0.01) }" || fail "no tune was heard at home"

# With the music switched off in the save, the taps on the opening and the title are heard as clicks.
sqlite3 data/solvanesave "UPDATE store SET value = 2 WHERE key = 'mutemusic'"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=clicks.raw start
xdotool windowmove "$window" 0 0 windowsize --sync "$window" 680 800
sleep 1
click 416 540 && click 330 482 && sleep 1
kill -TERM $game
wait $game || fail "the game did not end cleanly: $(cat said)"
awk "BEGIN { exit !($(loudness clicks.raw trim 0 0.8) < 0.0005 && $(loudness clicks.raw) > 0.001) }" ||
  fail "the clicks were not heard alone: $(loudness clicks.raw trim 0 0.8) before them, $(loudness clicks.raw) in all"

# With no audio device it plays on, silent.
SDL_AUDIODRIVER=none start
kill -TERM $game
wait $game && grep -q "without sound" said || fail "$(cat said)"
