# What a host relies on: the data is the server's alone, a trickled request is dropped, one address cannot hold every
# connection, a client that never reads its replies holds the server up only for itself, and a full disk is told.
source "$(dirname "$0")/../support/shell.sh"

# serve FOLDER [OPTION...]: starts a server, with the umask at its loosest, and sets $server and $address. What it
# says goes to FOLDER.said, with any / of FOLDER as _.
serve() {
  local said=${1//\//_}.said
  (
    umask 000
    trap '' XFSZ  # a file grown past its limit fails to write, as on a full disk
    exec "$build/solvane-server" --listen 127.0.0.1:0 --data-dir "$@" >"$said" 2>&1
  ) &
  server=$!
  eventually "the server starts" grep -q "listening on" "$said"
  address=$(grep -o 'http://[0-9.:]*' "$said")
}

stop() {
  kill -TERM "$server"
  wait "$server" || fail "the server did not stop cleanly"
}

chat() {
  curl -s -o /dev/null -w '%{http_code}' --max-time 10 -d "namex=Kai&chatx=$1&unitx=62&skintonex=3&levelnum=12" \
    -d 'stickerx=1&accountx=123456789&channelx=2&namecolor=3&chatcolor=4&bubblecolor=5' "$address/data/submitchat1.php"
}

# record PASSWORD: a transfer's 514 fields.
record() {
  local fields=(accountx passx namex firsttime xp gold tutorial squad mutemusic mutesfx lag pats gembeach
    questscompleted totalwins closenews premium) i
  for i in {1..5}; do fields+=("gifts$i"); done
  for i in {1..6}; do fields+=("arena$i" "totalpulls$i" "decor$i"); done
  for i in {1..10}; do fields+=("achievement$i"); done
  for i in {1..20}; do fields+=("highscore$i"); done
  for i in {1..30}; do fields+=("unit$i"); done
  for i in {1..150}; do fields+=("c$i" "xp$i"); done
  for i in {1..84}; do fields+=("d$i"); done
  for i in {1..30}; do fields+=("o$i"); done
  local body="accountx=123456789&passx=$1&namex=Mira"
  for field in "${fields[@]:3}"; do body+="&$field=1"; done
  echo "$body"
}

# Whatever the umask, and however loose the files that an older server left, they are closed to all but the server.
mkdir -m 755 loose
touch loose/services.sqlite loose/services.sqlite-wal
chmod 644 loose/services.sqlite loose/services.sqlite-wal
rm loose/services.sqlite-wal
serve loose
[[ $(chat first) == 200 ]] || fail "a chat line was refused"
for file in loose loose/services.sqlite loose/services.sqlite-wal loose/services.sqlite-shm loose/services.key; do
  [[ -e $file ]] || fail "no $file"
  mode=$(stat -c %a "$file")
  [[ -d $file && $mode == 700 || -f $file && $mode == 600 ]] || fail "$file is $mode"
done
stop
serve fresh
stop
[[ $(stat -c %a fresh) == 700 && $(stat -c %a fresh/services.sqlite) == 600 ]] || fail "a new folder is not private"
serve made/for/it
stop
for folder in made made/for made/for/it; do
  [[ $(stat -c %a "$folder") == 700 ]] || fail "$folder, made for the data, is $(stat -c %a "$folder")"
done

# A link in the data folder is refused, and what it points to is left as it was.
mkdir -m 700 linked
touch elsewhere && chmod 644 elsewhere
ln -s ../elsewhere linked/services.sqlite-wal
"$build/solvane-server" --listen 127.0.0.1:0 --data-dir linked >linked.said 2>&1 && fail "a link was taken"
grep -q "services.sqlite-wal is a link" linked.said || fail "a link went untold: $(cat linked.said)"
[[ $(stat -c %a elsewhere) == 644 ]] || fail "a link was followed"

# A code is added with --data-dir before the command or after it, as the hosting notes write it.
"$build/solvane-server" add-code 424242424 --uses 3 --data-dir codes >/dev/null || fail "add-code with --data-dir after"
"$build/solvane-server" --data-dir codes add-code 424242425 --uses 1 --gems 5 >/dev/null ||
  fail "add-code with --data-dir before"
serve codes
redeem() { curl -s --max-time 10 -d "systemCall=checkLogin&promocode=$1" "$address/tidewhirldata/solvaneredeem.php"; }
[[ $(redeem 424242424) == systemResult=2* && $(redeem 424242425) == *xgems=5* ]] || fail "an added code was not granted"
stop

# Once copies are tagged with its key, a start without the key stops and names it, unless it is told to go on.
restore() {
  curl -s --max-time 10 -d "systemCall=checkLogin&accountx=123456789&passx=$1" "$address/tidewhirldata/solvanelogin.php"
}
serve keyed
[[ $(curl -s -o /dev/null -w '%{http_code}' -d "$(record tide-pass)" "$address/tidewhirldata/solvaneregister.php") == \
  200 ]] || fail "a transfer was refused"
stop
rm keyed/services.key
"$build/solvane-server" --listen 127.0.0.1:0 --data-dir keyed >keyed.said 2>&1 && fail "it started without its key"
grep -q "keyed/services.key is missing.*--new-key" keyed.said || fail "the missing key went untold: $(cat keyed.said)"
serve keyed --new-key
grep -q "another key than .*services.key" keyed.said || fail "going on went untold: $(cat keyed.said)"
[[ $(restore tide-pass) == systemResult=2* ]] || fail "a copy was not found by its hash"
stop

# A request that trickles in is dropped when its time is up, while others are answered.
serve slow --request-seconds 1
exec {trickle}<>"/dev/tcp/127.0.0.1/${address##*:}"
(for c in $(grep -o . <<<"POST/data/getchat1.php"); do printf %s "$c" || exit; sleep 0.3; done >&$trickle) 2>/dev/null &
[[ $(curl -s -o /dev/null -w '%{http_code}' -d 'systemCall=1&channelCall=1' "$address/data/getchat1.php") == 200 ]] ||
  fail "a quick request was not answered"
start=$SECONDS
timeout 5 cat <&$trickle >/dev/null || fail "a trickled request was not dropped"
((SECONDS - start <= 3)) || fail "a trickled request was dropped late"
stop

# fetch FROM: a chat fetch's status, from that address.
fetch() {
  curl -s -o /dev/null -w '%{http_code}' --max-time 10 --interface "$1" -d 'systemCall=1&channelCall=1' \
    "$address/data/getchat1.php" || true
}

# One address holds its share of the connections and no more, while another is answered.
mkdir -m 700 shares
"$build/solvane-bench-services" --fill shares --players 1 >/dev/null  # a channel of long lines, for long replies
serve shares
port=${address##*:}
held=()
for _ in {1..256}; do
  exec {connection}<>"/dev/tcp/127.0.0.1/$port"
  held+=("$connection")
done
[[ $(fetch 127.0.0.2) == 200 ]] || fail "another address was not answered"
[[ $(fetch 127.0.0.1) == 000 ]] || fail "an address held more than its share"
for connection in "${held[@]}"; do exec {connection}>&-; done
answered() { [[ $(fetch 127.0.0.1) == 200 ]]; }
eventually "an address that let go of its connections is answered again" answered

# Requests sent one after another, whose replies are never read, wait unanswered behind them; the server does not
# queue reply upon reply. Once the replies are read, the rest are answered.
exec {pipelined}<>"/dev/tcp/127.0.0.1/$port"
{
  for _ in {1..400}; do
    printf 'POST /data/getchat1.php HTTP/1.1\r\nHost: x\r\nContent-Length: 26\r\n\r\nsystemCall=1&channelCall=1'
  done
  body="namex=Kai&chatx=behind&unitx=62&skintonex=3&levelnum=12&stickerx=1&accountx=123456789&channelx=1"
  body+="&namecolor=3&chatcolor=4&bubblecolor=5"
  printf 'POST /data/submitchat1.php HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n\r\n%s' "${#body}" "$body"
} >&$pipelined &
lines() { curl -s --max-time 10 -d 'systemCall=1&channelCall=1' "$address/data/getchat1.php" | grep -c behind; }
stored() { [[ $(lines) == 1 ]]; }
sleep 2
[[ $(lines) == 0 ]] || fail "a request behind 400 unread replies was answered"
timeout 20 cat <&$pipelined >/dev/null &
eventually "the requests behind read replies are answered" stored
stop

# A full disk is told on stderr, once for each kind of failure, and never with what was sent.
(
  ulimit -f 2000
  serve full
  failed=0
  for line in $(seq 400); do
    [[ $(chat "line-$line-words") == 500 ]] && failed=$((failed + 1))
  done
  ((failed > 0)) || fail "the disk never filled"
  [[ $(curl -s -o /dev/null -w '%{http_code}' -d "$(record hunter2-secret)" \
    "$address/tidewhirldata/solvaneregister.php") == 500 ]] || fail "a transfer was stored on a full disk"
  stop
)
grep -q "solvane-server: /data/submitchat1.php failed: " full.said || fail "a full disk went untold: $(cat full.said)"
[[ $(sort full.said | uniq -d) == "" ]] || fail "a failure was told twice: $(cat full.said)"
grep -q "words\|hunter2\|accountx" full.said && fail "a request's body was told: $(cat full.said)"
true
