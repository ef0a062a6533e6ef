#!/usr/bin/env bash
# The art compiler fails the build, with a message that names the fault, on a source it
# cannot turn into the stored screens, and writes nothing then.
set -u
tool="$AM_BIN/tools/art-compile/art-compile"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect_fault NAME EXPECTED_MESSAGE KIND SOURCE_BYTES
expect_fault() {
  local name=$1 message=$2 kind=$3 bytes=$4 src out status
  src="$work/$name.src"
  out="$work/$name.cpp"
  printf "$bytes" > "$src"
  "$tool" "$out" "$kind" Piece "$src" 2> "$work/err"
  status=$?
  if [ "$status" -eq 0 ] || ! grep -q -- "$message" "$work/err" || [ -e "$out" ]; then
    echo "FAIL $name: exit $status, stderr: $(cat "$work/err")"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

expect_fault help_with_a_background "has a background or blink" help '\033[44mX'
expect_fault help_with_a_control_glyph "is below 32" help '\001'
expect_fault image_in_40_columns "text mode 1" image '\033[=1h'
expect_fault stream_unknown_word "unknown word \"colour\"" stream 'colour 3\n'
expect_fault stream_code_byte_in_text "would be read as a stream code" stream '"a\\x18b"\n'
expect_fault stream_count_out_of_range "from 1 to 256" stream 'blanks 257\n'
expect_fault stream_unclosed_text "closing quote" stream '"abc\n'
if "$tool" "$work/none.cpp" image Piece "$work/no-such.ans" 2> "$work/err" || ! grep -q "cannot open" "$work/err"; then
  echo "FAIL missing_source: $(cat "$work/err")"; failures=$((failures + 1))
else
  echo "ok   missing_source"
fi

# A good source compiles: a help image whose every cell suits the decoder.
printf '\033[0;35m\033[2J\033[1;37mHELP' > "$work/good.ans"
if "$tool" "$work/good.cpp" help HelpImage "$work/good.ans" && grep -q "const uint8_t HelpImage" "$work/good.cpp"; then
  echo "ok   good_help_image"
else
  echo "FAIL good_help_image"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
