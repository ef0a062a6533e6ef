#!/usr/bin/env bash
# am-render's arguments in every order as a table: command -> exit status, files written,
# files never made, what standard error must and must not hold. After every case each
# FILE is checked byte for byte: no order of arguments ever writes over the art it draws.
set -u
R=${AM_BIN:?AM_BIN not set}/am-render/am-render
[ -x "$R" ] || { echo "FAIL: $R not built"; exit 1; }
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$WORK" || exit 1

printf '\033[1;31mcity\r\n' > city.ans
ln city.ans link.png                  # another name of the same file
printf 'dash\r\n' > ./--out-dir       # FILEs that are named like options
printf 'png\r\n' > ./--png
printf 'pic\r\n' > pic
printf 'pic.png\r\n' > pic.png        # the name pic's PNG would get in a folder
mkdir dir.ans
python3 -c '
import zipfile
with zipfile.ZipFile("noart.zip", "w") as z:
    z.writestr("logo.gif", b"GIF89a")
'
fixtures=(city.ans ./--out-dir ./--png pic pic.png noart.zip)
mkdir orig && cp -- "${fixtures[@]}" orig/

# name | exit status | command | files written | files that must not be there | what
# standard error must hold (nothing at all when empty) | what it must not hold
cases=(
  "--png before another option|2|--png --tall city.ans||./--tall|^am-render: --png needs the name of the PNG to write \(or -\), not the option --tall; try --help$|"
  "--png last, with no name|2|city.ans --png|||^am-render: --png needs the name of the PNG to write \(or -\); try --help$|"
  "--png=NAME for a name that begins with -|0|--png=-x.png city.ans|./-x.png|||"
  "--png naming the FILE it draws|2|--png city.ans city.ans|||will not replace city.ans: it is city.ans, which is drawn|"
  "--png naming another link to the FILE|2|--png link.png city.ans|||will not replace link.png: it is city.ans, which is drawn|"
  "--png naming the FILE found in another case|2|--png city.ans CITY.ANS|||will not replace city.ans: it is city.ans, which is drawn|"
  "--png naming the pack of the member drawn|2|--png noart.zip noart.zip/logo.gif|||will not replace noart.zip: it is noart.zip, which is drawn|"
  "-- before a FILE named --out-dir|0|--png out.png -- --out-dir|out.png|||"
  "-- before a FILE named --png in a folder|0|--out-dir o1 --dump -- --png|o1/--png.dump|||"
  "a folder output that is another FILE|1|--out-dir . --png pic pic.png|pic.png.png||will not replace ./pic.png: it is pic.png, which is drawn|"
  "--png=NAME with --out-dir|2|--out-dir o2 --png=x.png city.ans||o2 x.png|--png takes no name with --out-dir \(each FILE has its own\); try --help$|"
  "--out-dir before another option|2|--out-dir --tall city.ans||./--tall|^am-render: --out-dir needs the folder to draw into, not the option --tall; try --help$|"
  "a pack with nothing to draw|2|--out-dir o3 --png noart.zip|||noart.zip holds no art|cannot start a worker"
  "a directory as FILE|2|--dump dir.ans|||^am-render: cannot read dir.ans: Is a directory$|access denied"
  "a missing FILE|2|--dump none.ans|||^am-render: cannot read none.ans: No such file or directory$|"
  "a missing FILE among good ones|1|--out-dir o4 --text none.ans dir.ans city.ans|o4/city.ans.txt||cannot read dir.ans: Is a directory|not found"
  "an unknown option|2|--frobnicate city.ans|||^am-render: unknown option --frobnicate; try --help$|"
  "--font-width not auto, 8 or 9|2|--png w.png --font-width 10 city.ans||w.png|^am-render: --font-width is auto, 8 or 9, not 10; try --help$|"
  "--scale out of bounds|2|--png w.png --scale=0 city.ans||w.png|^am-render: --scale is a whole number from 1 to 8, not 0; try --help$|"
  "--scale not a number|2|--png w.png --scale 2x city.ans||w.png|^am-render: --scale is a whole number from 1 to 8, not 2x; try --help$|"
  "--scale without --png|2|--text --scale 2 city.ans|||^am-render: --font-width and --scale go with --png; try --help$|"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name want args files absent message unwanted <<<"$row"
  eval "set -- $args"
  "$R" "$@" > out 2> err < /dev/null
  rc=$?
  [ "$rc" = "$want" ] || fail "$name: exit status $rc, want $want; stderr: $(cat -v err)"
  for f in $files; do [ -s "$f" ] || fail "$name: $f not written; stderr: $(cat -v err)"; done
  for f in $absent; do [ ! -e "$f" ] || fail "$name: $f was made"; done
  if [ -z "$message" ]; then
    [ ! -s err ] || fail "$name: unexpected on stderr: $(cat -v err)"
  else
    grep -qE -- "$message" err || fail "$name: stderr lacks /$message/: $(cat -v err)"
  fi
  [ -z "$unwanted" ] || ! grep -qE -- "$unwanted" err || fail "$name: stderr holds /$unwanted/: $(cat -v err)"
  # A mistake in the arguments is one line, never the whole usage.
  if [ "$want" = 2 ] && grep -q "try --help" err; then
    [ "$(wc -l < err)" = 1 ] || fail "$name: a usage error of $(wc -l < err) lines: $(cat -v err)"
  fi
  for f in "${fixtures[@]}"; do
    cmp -s -- "$f" "orig/$(basename -- "$f")" || fail "$name: the FILE $f changed"
  done
done
# The two names that begin with a dash hold their drawings.
grep -q "^6407 6107 7307 6807 " <("$R" --dump -- --out-dir) || fail "-- --out-dir does not draw that FILE"
"$R" --png - -- --out-dir | cmp -s - out.png || fail "out.png is not the drawing of the FILE --out-dir"
echo "PASS"
