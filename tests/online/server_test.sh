# Two games chat, rank, transfer and restore through a real solvane-server; a kill loses nothing it acknowledged.
source "$(dirname "$0")/../support/shell.sh"
export SDL_AUDIODRIVER=dummy

# serve LOG: starts the server on the same data, telling LOG, and sets $server and $address. Each start has a log of
# its own, as a log that a start shared with the one before would show that one's address until it was written anew.
serve() {
  said=$1
  "$build/solvane-server" --listen 127.0.0.1:0 --data-dir served >"$said" 2>&1 &
  server=$!
  eventually "the server starts" grep -qs "listening on" "$said"
  address=$(grep -o 'http://[0-9.:]*' "$said")
}

# play NAME FOLDER SCRIPT: plays a script as one device, against the server.
play() {
  "$build/solvane-drive" --server "$address" --data-dir "$2" "$3" >"$1.out" 2>&1 || fail "$1: $(tail -5 "$1.out")"
}

serve first.said
mkdir -p ann bo

cat >ann.drive <<'DRIVE'
skipintro
set o28 2
set namex "Ann"
set o19 111222333
set levelnum 12
jump chatroom
wait 4
tap chatbox.typebt
wait 1
type chatpopup.chatx "Sunset swim at the reef?"
key enter
wait 4
expect @post == "/data/submitchat1.php"
expect @post.chatx == "Sunset swim at the reef?"
wait 8
expect chatbox.chat0.chatx:text == "Sunset swim at the reef?"
expect chatbox.chat0.namex:text == "Ann (Lv.12)"

set levelnum 42
jump ranking
wait 6
expect leaderload:frame >= 4
expect rank0.namex:text == "Ann"
expect rank0.scorex:text == "Lv.42"
expect rank1:visible == 0

set rater 5  # no rating prompt
jump home
wait 30
set gold 4321
tap sidebar.optionsbt
tap optionsx.transferbtz
wait 1
tap optionsx.transferr.namebt
type optionsx.transferr.pass "reef-4-ever"
tap optionsx.transferr.transferbt
wait 4
expect optionsx.transferr.transfer:frame == 2
expect passx == "reef-4-ever"
print accountx
DRIVE
play ann ann ann.drive
account=$(grep -o 'accountx = [0-9]*' ann.out | grep -o '[0-9]*$')
[[ ${#account} == 9 ]] || fail "no account number in: $(cat ann.out)"

cat >bo.drive <<'DRIVE'
skipintro
set o28 2
set namex "Bo"
set o19 444555666
set levelnum 30
jump chatroom
wait 6
expect chatbox.chat0.chatx:text == "Sunset swim at the reef?"
expect chatbox.chat0.namex:text == "Ann (Lv.12)"
tap chatbox.typebt
wait 1
type chatpopup.chatx "On my way!"
key enter
wait 12
expect chatbox.chat0.chatx:text == "On my way!"
expect chatbox.chat1.chatx:text == "Sunset swim at the reef?"
expect chatbox.chat2:visible == 0

jump ranking
wait 6
expect rank0.namex:text == "Ann"
expect rank1.namex:text == "Bo"
expect rank1.scorex:text == "Lv.30"
DRIVE
# Idle connections that send nothing do not keep a game out.
for idle in $(seq 40); do exec {socket}<>"/dev/tcp/127.0.0.1/${address##*:}"; done
play bo bo bo.drive

# Whatever the server acknowledged survives a kill.
kill -KILL $server
wait $server 2>/dev/null || true
serve second.said

{
  echo 'until @screen == "main" 400'
  echo 'tap restoreebt'
  for digit in $(grep -o . <<<"$account"); do echo "tap restorer.numbt$digit"; done
  echo 'wait 1'
  echo 'type restorer.password "wrong"'
  echo 'wait 1'
  echo 'tap restorer.restorebt'
  echo 'wait 2'
  echo 'expect restorer.resultx.datax:text == "Data Transfer Fail"'
  echo 'expect fails == 9'
  echo 'tap restorer.resultx'
  echo 'type restorer.password "reef-4-ever"'
  echo 'wait 1  # the password is taken on the next frame'
  echo 'tap restorer.restorebt'
  echo 'wait 2'
  echo 'expect restorer.resultx.datax:text == "Data Transfer Success"'
  echo "expect accountx == $account"
  echo 'expect gold == 4321'
  echo 'expect namex == "Ann"'
  echo 'expect passx == "reef-4-ever"'
  echo 'tap restorer.resultx'
  echo 'until @screen == "home" 120'
  echo 'jump chatroom'
  echo 'wait 6'
  echo 'expect chatbox.chat0.chatx:text == "On my way!"'
} >restore.drive
play restore bo restore.drive

kill -TERM $server
wait $server || fail "the server did not stop cleanly"
grep -q "stopped" "$said" || fail "the server did not say that it stopped: $(cat "$said")"
