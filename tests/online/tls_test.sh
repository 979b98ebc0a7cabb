# Over HTTPS the server answers those who trust its certificate, and the game trusts no certificate that it cannot check.
source "$(dirname "$0")/../support/shell.sh"
export SDL_AUDIODRIVER=dummy
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 -subj "/CN=localhost" \
  -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" 2>/dev/null
"$build/solvane-server" --listen 127.0.0.1:0 --data-dir served --cert cert.pem --key key.pem >said 2>&1 &
server=$!
eventually "the server starts" grep -q "listening on https" said
address=$(grep -o 'https://[0-9.:]*' said)

[[ $(curl -s -o /dev/null -w '%{http_code}' --cacert cert.pem -d 'systemCall=1&channelCall=1' \
  "$address/data/getchat1.php") == 200 ]] || fail "a client that trusts the certificate gets no answer"
curl -s -o /dev/null --max-time 5 -d 'systemCall=1&channelCall=1' "$address/data/getchat1.php" &&
  fail "the certificate was not checked"
[[ $(curl -s -o /dev/null -w '%{http_code}' --max-time 5 -d 'a=1' "http://${address#https://}/data/getchat1.php") != 200 ]] ||
  fail "plain HTTP was answered on an HTTPS port"

cat >game.drive <<'DRIVE'
skipintro
tap sidebar.optionsbt
tap optionsx.transferbtz
wait 1
type optionsx.transferr.pass "secret"
tap optionsx.transferr.transferbt
wait 4
expect optionsx.transferr.transfer:frame == 3
expect passx == "pass"
DRIVE
"$build/solvane-drive" --server "$address" game.drive >game.out 2>&1 || fail "$(tail -3 game.out)"

kill -TERM $server
wait $server || fail "the server did not stop cleanly"
