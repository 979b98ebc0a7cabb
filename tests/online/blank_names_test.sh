# Names, chat lines and passwords that show nothing: the name dialog keeps none of them, a real server refuses each as
# a chat line's name and words and as a board entry's name, and the transfer dialog counts no transfer under one.
source "$(dirname "$0")/../support/shell.sh"
export SDL_AUDIODRIVER=dummy

# encoded "POINT...": the UTF-8 of the characters, hexadecimal code points apart by spaces, as %XX escapes.
encoded() {
  local point points code out="" byte bytes
  read -ra points <<<"$1"
  for point in "${points[@]}"; do
    code=$((16#$point))
    if ((code < 0x80)); then
      bytes=("$code")
    elif ((code < 0x800)); then
      bytes=($((0xC0 | code >> 6)) $((0x80 | (code & 0x3F))))
    elif ((code < 0x10000)); then
      bytes=($((0xE0 | code >> 12)) $((0x80 | (code >> 6 & 0x3F))) $((0x80 | (code & 0x3F))))
    else
      bytes=($((0xF0 | code >> 18)) $((0x80 | (code >> 12 & 0x3F))) $((0x80 | (code >> 6 & 0x3F)))
        $((0x80 | (code & 0x3F))))
    fi
    for byte in "${bytes[@]}"; do printf -v out '%s%%%02X' "$out" "$byte"; done
  done
  echo "$out"
}

# raw ENCODED: the text itself.
raw() { printf '%b' "${1//%/\\x}"; }

# Each blank, as the code points it is made of: spaces, one and sixteen, and of every other width; the blank Braille
# pattern; the deprecated format controls; the Mongolian selectors; the shorthand format controls; a zero-width space
# before a space.
blanks=("20" "$(printf '20 %.0s' {1..15})20" A0 3000 202F 205F 2800 180B 180C 180D 180F "200B 20")
for point in {8192..8202} {8298..8303} {113824..113827}; do blanks+=("$(printf %X "$point")"); done
((${#blanks[@]} == 33)) || fail "the table holds ${#blanks[@]} blanks"

# The name dialog, tapped as a player would, for a first name, which is free: each blank leaves the name as it was.
{
  echo 'skipintro'
  echo 'set o28 1'
  echo 'tap sidebar.optionsbt'
  echo 'tap optionsx.changenamebt'
  for blank in "${blanks[@]}"; do
    echo "# U+${blank// / U+}"
    echo 'tap optionsx.setname.setnamebt'
    echo "type optionsx.setname.namexx \"$(raw "$(encoded "$blank")")\""
    echo 'tap optionsx.setname.confirmbt'
    echo 'expect optionsx.setname:frame == 2'
    echo 'expect optionsx.setname.badname:visible == 1'
    echo 'expect namex == "name"'
    echo 'expect o28 == 1'
  done
  echo '# The empty name is taken, as the rules have it.'
  echo 'tap optionsx.setname.setnamebt'
  echo 'tap optionsx.setname.confirmbt'
  echo 'expect optionsx.setname:frame == 1'
  echo 'expect namex == ""'
  echo 'expect o28 == 2'
  echo '# A rename to a blank costs nothing; one with blanks beside a letter is taken and paid for.'
  echo 'set o1 40'
  echo 'tap optionsx.changenamebt'
  echo "type optionsx.setname.namexx \"$(raw "$(encoded "3000")")\""
  echo 'tap optionsx.setname.confirmbt'
  echo 'expect optionsx.setname.badname:visible == 1'
  echo 'expect o1 == 40'
  echo "type optionsx.setname.namexx \"$(raw "$(encoded "3000 4B 61 69 200B")")\""
  echo 'tap optionsx.setname.confirmbt'
  echo 'expect optionsx.setname:frame == 1'
  echo "expect namex == \"$(raw "$(encoded "3000 4B 61 69 200B")")\""
  echo 'expect o1 == 20'
} >names.drive
"$build/solvane-drive" names.drive >names.out 2>&1 || fail "the name dialog: $(tail -3 names.out)"

# The transfer dialog: a password that shows nothing, or that the services would refuse, is asked for again, and
# counts no transfer. U+3000, two U+00A0, U+2028, U+0085, and a letter before U+0085.
{
  echo 'skipintro'
  echo 'tap sidebar.optionsbt'
  echo 'tap optionsx.transferbtz'
  echo 'wait 1'
  for password in 3000 "A0 A0" 2028 85 "72 85"; do
    echo "type optionsx.transferr.pass \"$(raw "$(encoded "$password")")\""
    echo 'tap optionsx.transferr.transferbt'
    echo 'wait 4'
    echo 'expect optionsx.transferr.nopass:visible == 1'
    echo 'expect o30 == 1'
    echo 'expect transferonce == 1'
    echo 'expect @post == ""'
  done
  echo 'type optionsx.transferr.pass "reef"'
  echo 'tap optionsx.transferr.transferbt'
  echo 'wait 4'
  echo 'expect o30 == 2'
  echo 'expect @post == "/tidewhirldata/solvaneregister.php"'
} >passwords.drive
"$build/solvane-drive" passwords.drive >passwords.out 2>&1 || fail "the transfer dialog: $(tail -3 passwords.out)"

# A real server, asked by hand.
"$build/solvane-server" --listen 127.0.0.1:0 --data-dir served >served.said 2>&1 &
eventually "the server starts" grep -qs "listening on" served.said
address=$(grep -o 'http://[0-9.:]*' served.said)

# chat NAME WORDS: the status of a chat line, both given encoded.
chat() {
  curl -s -o /dev/null -w '%{http_code}' --max-time 10 -d "namex=$1&chatx=$2&unitx=62&skintonex=3&levelnum=12" \
    -d 'stickerx=1&accountx=123456789&channelx=2&namecolor=3&chatcolor=4&bubblecolor=5' "$address/data/submitchat1.php"
}

# board NAME: the status of a board entry under the name, given encoded.
board() {
  local body="idx=111222333&namex=$1" field
  for field in unitx skintonex levelnum totalrelay totalpulls totalquestscompleted arena{1..6} highscore{1..20} \
    totalstory totalunits totalstats; do
    body+="&$field=3"
  done
  curl -s -o /dev/null -w '%{http_code}' --max-time 10 -d "$body" "$address/data/solvanesubmitleaderboard.php"
}

for blank in "${blanks[@]}"; do
  text=$(encoded "$blank")
  [[ $(chat "$text" hi) == 400 ]] || fail "a chat line under U+$blank was taken"
  [[ $(chat Kai "$text") == 400 ]] || fail "a chat line of U+$blank was taken"
  [[ $(board "$text") == 400 ]] || fail "a board entry under U+$blank was taken"
done
# Beside a letter, a blank is taken; so is the empty name on a board.
[[ $(chat "$(encoded "3000 4B 61 69 200B")" "$(encoded "68 69 A0")") == 200 ]] ||
  fail "a name with blanks beside it was refused"
[[ $(board "") == 200 ]] || fail "an empty name was refused on a board"
lines=$(curl -s --max-time 10 -d 'systemCall=1&channelCall=2' "$address/data/getchat1.php" | grep -o 'chatx[0-9]*=[^&]' |
  wc -l)
((lines == 1)) || fail "the channel holds $lines lines"
