#!/usr/bin/env bash
# The demo: the database server at work through tkdb, then a browser window played by
# tkbrowser, in a fresh TAVISKO_HOME.
# Usage: demo.sh BIN_FOLDER HOME
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$1
export TAVISKO_HOME=$2
tkdb=$bin/tkdb
folder=$TAVISKO_HOME/Desktop/Tavisko
db=$folder/MyTKDB.xml
password='demo password'
new_password='new demo password'
mkdir -p "$folder"

say() { printf '\n== %s\n' "$*"; }

say "Registering the database server $bin/TKDBSvr"
"$bin/TKDBSvr" /RegServer
echo "Database: $db"
echo "Password: $password"

say "Creating the database and writing the create-database wizard's example data through tkdb shell"
q() { printf "'%s'" "$1"; }
script=$({
  echo "create $(q "$db") $(q "$password")"
  echo "1 key $(q "$password")"
  echo "1 owner 'Demo User'"
  while IFS='=' read -r key value; do
    echo "1 set $(q "Userdata/$key") $(q "$value")"
  done <<'DATA'
My Adresses/Home/Address Line #1=123 Main Street
My Adresses/Home/City=Seattle
My Adresses/Home/E-Mail (default)=someone@example.com
My Adresses/Home/Zip Code=12345-1234
My Adresses/Home/Phone (area code)=1 (123) 123-1234
My Bank/Debit Card/CC#=1234 XXXX XXXX XXXX
My Bank/Debit Card/~DETAILS~=The exiration date is: 10/2006
My Bank/Credit Card/CC#=1234 XXXX XXXX XXXX
My Bank/Credit Card/~DETAILS~=The exiration date is: 10/2006
DATA
  echo "1 commit"
  echo "free 1 1"
})
echo "The script:"
sed 's/^/  > /' <<<"$script"
echo "The replies:"
"$tkdb" shell <<<"$script" | sed 's/^/  /'

say "tkdb tree"
printf '%s\n' "$password" | "$tkdb" tree "$db"
say "tkdb get 'Userdata/My Adresses/Home/City'"
printf '%s\n' "$password" | "$tkdb" get "$db" "Userdata/My Adresses/Home/City"
say "tkdb info"
printf '%s\n' "$password" | "$tkdb" info "$db"
say "The file on disk: only enciphered names and values (first 600 bytes)"
head -c 600 "$db"
echo

say "A second client watches (tkdb watch) while the first writes and changes the password"
watch_out=$TAVISKO_HOME/watch.out
watch_err=$TAVISKO_HOME/watch.err
printf '%s\n' "$password" | "$tkdb" watch "$db" >"$watch_out" 2>"$watch_err" &
watcher=$!
for _ in $(seq 100); do
  grep -q watching "$watch_err" && break
  sleep 0.1
done
printf '%s\n' "$password" | "$tkdb" set "$db" "Userdata/My Bank/PIN" 4321
printf '%s\n%s\n' "$password" "$new_password" | "$tkdb" passwd "$db"
for _ in $(seq 100); do
  grep -q DatabaseLogoutNow "$watch_out" && break
  sleep 0.1
done
kill -INT "$watcher"
wait "$watcher" || true
echo "The watcher printed:"
sed 's/^/  /' "$watch_out"

say "The password is now: $new_password"
echo "The backup that the change left: $(ls "$folder/Backups")"
if printf '%s\n' "$password" | "$tkdb" name "$db" 2>&1; then exit 1; fi
echo "(the old password is refused)"
printf '%s\n' "$new_password" | "$tkdb" tree "$db"

say "The browser: tkbrowser plays a window on the test site, served on loopback by tksite"
port_file=$TAVISKO_HOME/site.port
"$bin/tksite" "$root/testdata/site" --port-file "$port_file" >/dev/null &
site=$!
trap 'kill "$site" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$port_file" ] && break
  sleep 0.1
done
echo "The script ($root/tools/demo/browser_demo.tkb):"
sed 's/^/  /' "$root/tools/demo/browser_demo.tkb"
echo "What tkbrowser showed:"
"$bin/tkbrowser" --script "$root/tools/demo/browser_demo.tkb" "http://127.0.0.1:$(cat "$port_file")/index.html" |
  sed 's/^/  /'
