#!/usr/bin/env bash
# The shipped programs are built on the console's public headers alone: from a program's
# include path, as its build gives it, every header of console/include compiles and no
# header of console/src is found. So a source of amview, am-proj or am-render that
# includes a private header does not build, whichever library of theirs would bring it.
# Usage: public_headers.sh CXX CONSOLE_DIR PROGRAM=DIR:DIR:... [PROGRAM=DIRS ...]
set -u
cxx=$1 console=$2
shift 2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Compiles a file that includes only `header`, with the include path `flags`; its
# compiler output in $WORK/out.
compiles() {
  local header=$1
  shift
  printf '#include "%s"\nint main() { return 0; }\n' "$header" > "$WORK/probe.cpp"
  "$cxx" -std=c++17 -fsyntax-only "$@" "$WORK/probe.cpp" > "$WORK/out" 2>&1
}

public=("$console"/include/*.h)
private=("$console"/src/*.h)
[ -e "${public[0]}" ] && [ -e "${private[0]}" ] || fail "no headers in $console/include or $console/src"
for entry in "$@"; do
  program=${entry%%=*}
  flags=()
  IFS=':' read -ra dirs <<< "${entry#*=}"
  for d in "${dirs[@]}"; do [ -n "$d" ] && flags+=(-I "$d"); done
  for h in "${public[@]}"; do
    compiles "${h##*/}" "${flags[@]}" ||
      fail "$program: the public header ${h##*/} does not compile: $(head -3 "$WORK/out")"
  done
  for h in "${private[@]}"; do
    compiles "${h##*/}" "${flags[@]}" && fail "$program reaches the console's private ${h##*/}"
    grep -q "${h##*/}: No such file" "$WORK/out" ||
      fail "$program: ${h##*/} fails otherwise than not found: $(head -3 "$WORK/out")"
  done
  echo "$program: ${#public[@]} public headers compile, ${#private[@]} private ones are out of reach"
done
