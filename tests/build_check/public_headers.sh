#!/usr/bin/env bash
# The shipped programs are built on the libraries' public headers alone: from a program's
# include path, as its build gives it, every header of the public folders (the console's
# include/, its text routines' and the file services') compiles and no header of a private
# folder (the libraries' src/, the file services' seam for the console) is found. So a
# source of amview, am-proj or am-render that includes a private header does not build,
# whichever library of theirs would bring it.
# Usage: public_headers.sh CXX PUBLIC_DIR:... PRIVATE_DIR:... PROGRAM=DIR:DIR:... [...]
set -u
cxx=$1
IFS=':' read -ra public_dirs <<< "$2"
IFS=':' read -ra private_dirs <<< "$3"
shift 3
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

# Appends to the array named `into` the headers of each folder; a folder moved or emptied
# fails here, not in silence.
add_headers() {
  local -n into=$1
  local kind=$2 d hs
  shift 2
  for d in "$@"; do
    hs=("$d"/*.h)
    [ -e "${hs[0]}" ] || fail "no headers in the $kind folder $d"
    into+=("${hs[@]}")
  done
}
public=() private=()
add_headers public public "${public_dirs[@]}"
add_headers private private "${private_dirs[@]}"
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
    compiles "${h##*/}" "${flags[@]}" && fail "$program reaches the private header $h"
    grep -q "${h##*/}: No such file" "$WORK/out" ||
      fail "$program: ${h##*/} fails otherwise than not found: $(head -3 "$WORK/out")"
  done
  echo "$program: ${#public[@]} public headers compile, ${#private[@]} private ones are out of reach"
done
