# A mistake in a scene file keeps the game from starting, and says where it is.
source "$(dirname "$0")/../support/shell.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$scratch

cmake --install "$build" --prefix installed >/dev/null
script=installed/share/solvane/assets/script/01-marisols-late-tide.txt
[[ -f $script ]] || fail "the scenes are not installed"
lines=$(wc -l <"$script")
printf 'Nobody, happy: Who let me in?\n' >>"$script"
code=0
timeout 60 installed/bin/solvane --data-dir data 2>said || code=$?
[[ $code == 1 ]] && grep -q "01-marisols-late-tide.txt:$((lines + 1)): Nobody is not in the cast" said ||
  fail "gave $code and: $(cat said)"
