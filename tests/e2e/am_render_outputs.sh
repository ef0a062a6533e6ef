#!/usr/bin/env bash
# What am-render leaves on disk when things go wrong: a rerun into a folder that takes no
# new file (as an unprivileged user: root may create files anywhere) keeps the old output
# whole or writes the new one whole; Ctrl-C or a kill at any moment leaves no temporary in
# the output folder or TMPDIR and no worker running; a symbolic link among the folders
# inside the output folder is refused, and nothing is written where it points; a pack
# whose folder would be the output folder or the one above it gets a folder inside.
set -u
R=${AM_BIN:?AM_BIN not set}/am-render/am-render
[ -x "$R" ] || { echo "FAIL: $R not built"; exit 1; }
WORK=$(mktemp -d)
trap 'exec 3>&- 2>/dev/null; chmod -R u+w "$WORK"; rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$WORK" || exit 1
chmod 755 "$WORK"
mkdir tmp

# ---- A rerun into a read-only folder ---------------------------------------------------
# As root the run drops to nobody, who owns the folder and its files; the folder is made
# read-only either way, the files in it stay writable.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"; else "$@"; fi
}
# name | arguments, @ standing for the output folder | the output's name in it
reruns=(
  "a collection, --png|--out-dir @ --png art.ans|art.ans.png"
  "a collection, --text|--out-dir @ --text art.ans|art.ans.txt"
  "a collection, --dump|--out-dir @ --dump art.ans|art.ans.dump"
  "one file, --png OUT|--png @/one.png art.ans|one.png"
)
for row in "${reruns[@]}"; do
  IFS='|' read -r name args out <<<"$row"
  rm -rf ro fresh && mkdir ro fresh
  printf '\033[1;31mthe old drawing\r\n' > art.ans
  [ "$(id -u)" -eq 0 ] && chown 65534:65534 ro fresh art.ans
  # shellcheck disable=SC2086
  as_user "$R" ${args//@/ro} 2> err || fail "$name: the first drawing failed: $(cat err)"
  cp ro/"$out" old
  printf '\033[1;32mthe new drawing, longer than the old\r\n' > art.ans
  # shellcheck disable=SC2086
  as_user "$R" ${args//@/fresh} 2> err || fail "$name: the fresh drawing failed: $(cat err)"
  chmod a-w ro
  # shellcheck disable=SC2086
  as_user "$R" ${args//@/ro} > /dev/null 2> err
  rc=$?
  chmod u+w ro
  if cmp -s ro/"$out" old; then
    [ "$rc" = 1 ] || [ "$rc" = 2 ] || fail "$name: the old output kept, but exit status $rc"
    [ -s err ] || fail "$name: the old output kept without a word"
  elif cmp -s ro/"$out" fresh/"$out"; then
    [ "$rc" = 0 ] || fail "$name: the new output written whole, but exit status $rc: $(cat err)"
  else
    fail "$name: neither the old output nor the new ($(wc -c < ro/"$out") bytes), exit status $rc"
  fi
  [ -z "$(ls -A ro | grep -v -x "$out")" ] || fail "$name: left in the folder: $(ls -A ro)"
done

# ---- Interruptions ---------------------------------------------------------------------
# With job control each run is a process group of its own: Ctrl-C is SIGINT to the whole
# group, as a terminal sends it; a kill is SIGTERM to am-render alone. Right after
# am-render has ended nothing of its group may be left.
set -m
mkdir many
for i in $(seq 1 200); do
  printf '\033[%dmrow %d of a piece long enough to take a while\r\n' $((31 + i % 7)) "$i"
done > art.ans
piece=$(cat art.ans)
for i in {1..300}; do printf '%s\n' "$piece" > "many/piece$i.ans"; done
mkfifo in.fifo
exec 3<> in.fifo  # a writer that never ends: am-render waits in its copy of standard input
# name | the signal and to whom | the command's arguments | where its standard input is
interruptions=(
  "a collection, Ctrl-C|INT -|--out-dir o --png --tall many/*|/dev/null"
  "a collection, a kill|TERM |--out-dir o --png --tall many/*|/dev/null"
  "- among a collection, Ctrl-C|INT -|--out-dir o --png --tall - many/*|art.ans"
  "- among a collection, a kill|TERM |--out-dir o --png --tall - many/*|art.ans"
  "- still being read, Ctrl-C|INT -|--png o/one.png -|in.fifo"
  "- still being read, a kill|TERM |--dump -|in.fifo"
)
for row in "${interruptions[@]}"; do
  IFS='|' read -r name signal args input <<<"$row"
  read -r sig whom <<<"$signal"
  for delay in 0.01 0.04 0.08 0.13; do
    rm -rf o && mkdir o
    printf 'a line for the copy\r\n' >&3
    # shellcheck disable=SC2086
    TMPDIR=$WORK/tmp "$R" $args < "$input" > /dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -s "$sig" -- "$whom$pid"
    wait "$pid"
    rc=$?
    left=$(pgrep -g "$pid")
    [ -z "$left" ] || fail "$name after $delay s: processes left running: $left"
    case $rc in 130|143) ;; *) fail "$name after $delay s: exit status $rc, want 130 or 143" ;; esac
    [ -z "$(find o tmp -name '.*' -o -name 'am-render-stdin*')" ] \
      || fail "$name after $delay s: left behind: $(find o tmp -name '.*' -o -name 'am-render-stdin*')"
  done
done
exec 3>&-
set +m

# ---- Links inside the output folder ----------------------------------------------------
if command -v python3 > /dev/null; then
  python3 - <<'PY'
import zipfile
with zipfile.ZipFile("links.zip", "w") as z:
    z.writestr("TOP.ANS", b"top\r\n")
    z.writestr("sub/IN.ANS", b"in\r\n")
PY
  printf 'plain\r\n' > plain.ans
  # name | how the folder is made | the link refused
  links=(
    "the pack's folder a link|ln -s ../elsewhere out/links|out/links"
    "a folder in the pack's folder a link|mkdir out/links && ln -s ../../elsewhere out/links/sub|out/links/sub"
  )
  for row in "${links[@]}"; do
    IFS='|' read -r name make link <<<"$row"
    rm -rf out elsewhere && mkdir out elsewhere
    eval "$make"
    "$R" --out-dir out --dump links.zip plain.ans > /dev/null 2> err < /dev/null
    rc=$?
    [ "$rc" = 1 ] || fail "$name: exit status $rc, want 1; $(cat err)"
    grep -q "will not write into $link: it is a symbolic link" err || fail "$name: stderr: $(cat err)"
    [ -z "$(ls -A elsewhere)" ] || fail "$name: written outside the folder: $(ls -R elsewhere)"
    [ -s out/plain.ans.dump ] && [ -L "$link" ] || fail "$name: the other file or the link is gone"
  done
  # A pack named so that its folder would be DIR itself or the one above gets a folder inside.
  mkdir -p up/out && cp links.zip ...zip
  "$R" --out-dir up/out --dump ...zip > /dev/null 2> err < /dev/null || fail "...zip: $(cat err)"
  [ -s up/out/pack/TOP.ANS.dump ] && [ -z "$(find up -maxdepth 1 -name '*.dump')" ] \
    || fail "...zip is drawn into $(find up -name '*.dump')"
else
  echo "skipped: links inside the output folder (no python3 to make the pack)"
fi
echo "PASS"
