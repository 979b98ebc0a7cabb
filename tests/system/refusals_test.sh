# Whatever keeps the game from starting is told in a clear line, with no crash.
source "$(dirname "$0")/../support/shell.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$scratch

# refuses CODE "words" COMMAND...
refuses() {
  local code=0
  timeout 60 "${@:3}" 2>said || code=$?
  [[ $code == "$1" ]] && grep -q -- "$2" said || fail "${*:3} gave $code and: $(cat said)"
}

game=("$build/solvane" --data-dir data)
refuses 2 "--sideways" "${game[@]}" --sideways
refuses 2 "must begin with http" "${game[@]}" --server example.org
refuses 1 "no display" "${game[@]}"
refuses 1 "already running" flock data/lock "${game[@]}"
refuses 1 "cannot write to /proc/self/solvane" "$build/solvane" --data-dir /proc/self/solvane
# A folder that is there but cannot be written to is played in, and saved once it can be.
refuses 1 "no display" "$build/solvane" --data-dir /proc/self
grep -q "cannot write to /proc/self: .*; playing on" said || fail "$(cat said)"

# An installed game finds its assets from anywhere.
cmake --install "$build" --prefix installed >/dev/null
game=(installed/bin/solvane --data-dir data)
assets=installed/share/solvane/assets
refuses 1 "no display" "${game[@]}"
rm $assets/sound/ogg/healx.ogg
refuses 1 "healx.ogg: the sound is missing" "${game[@]}"
rm $assets/art/title/logo.svg
refuses 1 "logo.xml:[0-9]*: art/title/logo.svg is missing" "${game[@]}"
printf 'one\tcell too many\n' >$assets/data/tones.tsv
printf '1\t2\t3\n' >>$assets/data/tones.tsv
refuses 1 "tones.tsv:2: 3 cells" "${game[@]}"

# The drive tool's verdicts.
printf 'wait 1\nexpect mapx == 2\n' >wrong.drive
printf 'expect mapx == 1\n' >right.drive
refuses 2 "absent.drive" "$build/solvane-drive" absent.drive
verdict=$("$build/solvane-drive" wrong.drive right.drive) && fail "a failed script must fail the run"
[[ $verdict == $'wrong.drive:2: expected mapx == 2, found 1\n1 passed, 1 failed' ]] || fail "$verdict"
