#!/usr/bin/env bash
# The demo: a user's browsing session with the extension, in a fresh TAVISKO_HOME. The
# database server and the extension are registered, the test site is served on
# loopback, and tkbrowser plays the user: the first browser window ends in the
# create-database wizard, which makes the user's database with the example data and
# logs in; then the user fills in a sign-up form, saves it, leaves the page, comes back
# and fills the form again from the database; then opens the side panel, finds the
# saved form under Web Forms and adds an item to "My Personal Data" there, logs out
# and in again, copies a selection of the page and saves the page as text from the
# Document menu, and last changes the toolbar in the options sheet. Then the database's
# tree and the new item, read back with tkdb. Then the Content button walks the test
# site's media pages two pages deep and the files it saved are listed. A picture of each
# step of the browser session goes into one folder.
# Usage: demo.sh BIN_FOLDER HOME [PICTURES_FOLDER]   (the extension is
# BIN_FOLDER/../lib/Tavisko.so; the pictures go to HOME/pictures unless named)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$1
extension=$(cd "$bin/../lib" && pwd)/Tavisko.so
export TAVISKO_HOME=$2
folder=$TAVISKO_HOME/Desktop/Tavisko
db=$folder/MyTKDB.xml
password='demo password'
pictures=${3:-$TAVISKO_HOME/pictures}
mkdir -p "$pictures"

say() { printf '\n== %s\n' "$*"; }
indent() { sed 's/^/  /'; }

say "Registering the database server and the extension in $TAVISKO_HOME"
"$bin/TKDBSvr" /RegServer
"$bin/tkregsvr" "$extension" | indent

say "Serving the test site on loopback"
port_file=$TAVISKO_HOME/site.port
"$bin/tksite" "$root/testdata/site" --port-file "$port_file" >/dev/null &
site=$!
trap 'kill "$site" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$port_file" ] && break
  sleep 0.1
done
site_url="http://127.0.0.1:$(cat "$port_file")"
echo "  $site_url/"

# The user's part, as a tkbrowser script. This is the user's first browser window, so
# a second after it opens the extension writes its settings, makes its folders on the
# desktop and starts the create-database wizard, whose pages are answered in order:
# wait-ready waits for the settings and the toolbar, expect-no-dialog for the wizard.
script=$TAVISKO_HOME/user.tkb
cat >"$script" <<SCRIPT
echo "The first window opens; the create-database wizard will ask for the owner, a password"
echo "(here: $password), the place of the database (it proposes $db)"
echo "and the starter data (here: the examples)"
screenshot-when "Create Database Wizard" "$pictures/01-wizard.png"
answer "Create Database Wizard" Next "Your Name:=Ann Lee"
answer "Create Database Wizard" Next "Your Password:=$password"
answer "Create Database Wizard" Next
answer "Create Database Wizard" Next "Add some commonly used information to my new database now.=off" "Add some example information I can edit later.=on"
answer "Create Database Wizard" Finish
open $site_url/index.html
wait-ready
expect-no-dialog
expect-text "[Logout v]"
echo "The wizard made the database and logged in: the Login button reads Logout and stays pressed"
echo "Opening the sign-up form"
navigate $site_url/signup.html
wait-loaded
echo "Typing into it: names, e-mail, phone, a plan, a country and the newsletter box"
type signup firstname Ann
type signup lastname Lee
type signup email ann.lee@example.com
type signup phone "+45 12 34 56 78"
select signup plan family
select signup country Denmark
check signup newsletter on
echo "Pressing Save: the form goes into the database"
click-button Save
echo "Leaving for the start page and coming back: the form is empty again"
navigate $site_url/index.html
wait-loaded
navigate $site_url/signup.html
wait-loaded
expect-field signup firstname ""
echo "Pressing Fill: the form is filled from the database"
click-button Fill
expect-field signup firstname Ann
expect-field signup lastname Lee
expect-field signup email ann.lee@example.com
expect-field signup phone "+45 12 34 56 78"
expect-field signup plan family
expect-field signup country Denmark
expect-field signup newsletter on
echo "Every field is back. The window now:"
render
screenshot "$pictures/02-filled-form.png"
echo "Opening the side panel: the database as a tree"
show-bar {3B97E6A1-C40D-4E52-8B19-E4A7062D5F38}
expect-tree "My Database/Web Forms/127.0.0.1/signup.html/signup/firstname"
echo "The saved form is under Web Forms:"
tree all
echo "Right-clicking My Personal Data, New Item: a bank account number"
answer "Create a New Item" OK "Name:=Bank account" "Value:=1234 5678 90"
tree-menu "My Database/My Personal Data" "New Item"
expect-tree "My Database/My Personal Data/Bank account"
echo "The side panel now:"
tree
screenshot "$pictures/03-side-panel.png"
echo "Pressing Logout: the toolbar and the side panel show the user logged out"
click-button Logout
expect-text "[Login v]"
expect-tree "Currently not logged in to a database."
screenshot "$pictures/04-logged-out.png"
echo "Pressing Login: the login dialog asks for the password, and the user is back"
screenshot-when "Database Login" "$pictures/05-login-dialog.png"
answer "Database Login" Login "Password:=$password"
click-button Login
expect-text "[Logout v]"
echo "Selecting two lines of the sign-up page and copying them from the Document menu"
select-text "First name Last name"
menu "Document/Copy Selection as plain text"
echo "Saving the page as plain text from the Document menu; the file's first lines:"
menu "Document/Save Page as Plain Text"
show-file "$folder/My Web Docs/Create an account.txt" 9
echo "The clipboard holds the selection with the page's title, address and the footer:"
clipboard
echo "Pressing Settings: the options sheet opens on its General page; the toolbar labels go off, then OK"
screenshot-when "Tavisko! Advanced Settings" "$pictures/06-options-sheet.png"
sheet "Tavisko! Advanced Settings" show "uncheck=Display toolbar text labels" OK
click-button Settings
expect-text "[Logout v] image=1 checked nolabel"
echo "The toolbar was rebuilt at once, its buttons without their labels:"
render
SCRIPT

say "The user, played by tkbrowser (the script: $script)"
"$bin/tkbrowser" --quiet --script "$script" | grep -v -e '^queued: ' -e '^ok$' | indent

say "The database the wizard made (tkdb info DB), with its example data (tkdb tree DB)"
printf '%s\n' "$password" | "$bin/tkdb" info "$db" | indent
printf '%s\n' "$password" | "$bin/tkdb" tree "$db" | indent

say "What the database holds for web forms (tkdb tree DB Webforms)"
printf '%s\n' "$password" | "$bin/tkdb" tree "$db" Webforms | indent
echo "  the first name as stored: $(printf '%s\n' "$password" | "$bin/tkdb" get "$db" \
  "Webforms/127.0.0.1/signup.html/signup/firstname")"

say "The item added in the side panel (tkdb get DB \"Userdata/Bank account\")"
echo "  $(printf '%s\n' "$password" | "$bin/tkdb" get "$db" "Userdata/Bank account")"

say "Downloading a site's media with the Content button, two pages deep"
key='HKEY_CURRENT_USER\Software\Orvane\Tavisko'
# Small files and links without pictures count here: the test site's files are small.
"$bin/tkreg" set "$key" ContentSizeMin REG_DWORD 0
"$bin/tkreg" set "$key" ContentFollowImageLinksOnly REG_DWORD 0
content_script=$TAVISKO_HOME/content.tkb
cat >"$content_script" <<SCRIPT
wait-loaded
echo "The media page links to a second page, files and pictures; Content, Search Two Pages:"
menu "Content/Search Two Pages"
wait-content
echo "The walk has ended and the Content button is released"
SCRIPT
"$bin/tkbrowser" --quiet --script "$content_script" "$site_url/media/level1.html" | grep -v -e '^queued: ' -e '^ok$' | indent
content="$folder/My Web Content"
echo "  Saved below $content:"
(cd "$content" && find . -type f -printf '%P (%s bytes)\n' | sort) | indent

say "The pictures of the steps (PNG files, in $pictures)"
ls "$pictures" | indent

say "Summary"
echo "  The server and the extension were registered; the first browser window ended in the"
echo "  create-database wizard, which made the database with its example data and logged in;"
echo "  the user saved a sign-up form, left the page and filled the form again from the"
echo "  database with one click; in the side panel the saved form showed under Web Forms,"
echo "  and an item added to My Personal Data reached the database; the user logged out and"
echo "  in again. The sign-up page was"
echo "  saved as a text file in My Web Docs and a selection of it copied, with its title and"
echo "  address, to the clipboard. In the options sheet the toolbar labels were turned off,"
echo "  and the toolbar showed its buttons without them at once. Last, the Content button"
echo "  saved the images, audio and video of the media pages, two pages deep, into their"
echo "  folders. A picture of each step is in $pictures."
