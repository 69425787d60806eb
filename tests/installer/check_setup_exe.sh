#!/usr/bin/env bash
# Checks the built setup.exe with tools that know nothing of our code:
# objdump for the kind of program and its imports, icoutils' wrestool and
# icotool for the resources, cmp for the files the package carries.
#
#   check_setup_exe.sh SETUP_EXE GOLDEN_INI CABINET
set -euo pipefail

setup=$1 golden_ini=$2 cabinet=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The golden install.ini is the exact CR LF text with its final zero byte.
printf '[CEAppManager]\r\nVersion = 1.0\r\nComponent = Plenvo\r\n\r\n[Plenvo]\r\nDescription = \r\nUninstall = Plenvo\r\nCabFiles = Plenvo1.44.CAB\r\n\r\n\0' \
  | cmp - "$golden_ini" || fail "the golden install.ini is not the text of the package"

# A 64-bit Windows GUI program that needs no DLL beyond the system's own.
headers=$(x86_64-w64-mingw32-objdump -p "$setup")
grep -Eq '^Magic[[:space:]]+020b[[:space:]]+\(PE32\+\)' <<<"$headers" || fail "not a PE32+ program"
grep -Eq '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' <<<"$headers" || fail "not a GUI program"
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
[ "$imports" = "ADVAPI32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL " ] || fail "imports: $imports"

# The resources with their types and ids.
listed=$(wrestool -l "$setup" | sed -E 's/^--type=([^ ]+) --name=([^ ]+) .*/\1\/\2/' | sort | tr '\n' ' ')
for expected in 100/1 100/2 101/1 101/2 102/4 102/5 103/2 103/6 103/7 \
                2/104 14/103 5/\'SHELLSETUP\' 6/1; do
  [[ " $listed" == *" $expected "* ]] || fail "resource $expected missing; listed: $listed"
done

extract() {  # type, id
  wrestool -x --raw --type="$1" --name="$2" "$setup"
}
extract 100 1 > "$scratch/install.ini"
cmp "$scratch/install.ini" "$golden_ini" || fail "resource 100/1 differs from the golden install.ini"
extract 100 2 > "$scratch/cabinet"
cmp "$scratch/cabinet" "$cabinet" || fail "resource 100/2 differs from the stand-in cabinet"

text() {  # type, id: a zero-terminated narrow text resource
  local bytes
  bytes=$(extract "$1" "$2" | od -An -c | tr -s ' \n' ' ')
  echo "$bytes"
}
[ "$(text 101 1)" = " i n s t a l l . i n i \\0 " ] || fail "101/1: $(text 101 1)"
[ "$(text 101 2)" = " P l e n v o 1 . 4 4 . C A B \\0 " ] || fail "101/2: $(text 101 2)"
[ "$(text 102 4)" = " \\0 " ] || fail "102/4 is not empty: $(text 102 4)"
[ "$(text 102 5)" = " \\0 " ] || fail "102/5 is not empty: $(text 102 5)"
[ "$(text 103 2)" = " P l e n v o \\0 " ] || fail "103/2: $(text 103 2)"
[ "$(text 103 6)" = " P l e n v o \\0 " ] || fail "103/6: $(text 103 6)"
[ "$(text 103 7)" = " 1 . 4 4 \\0 " ] || fail "103/7: $(text 103 7)"

# The icon: 32 x 32 in 16 colours and in 2.
wrestool -x --type=14 --name=103 "$setup" > "$scratch/setup.ico"
icons=$(icotool -l "$scratch/setup.ico" | sed -E 's/--index=[0-9]+ //' | sort | tr '\n' ' ')
[ "$icons" = "--icon --width=32 --height=32 --bit-depth=1 --palette-size=2 --icon --width=32 --height=32 --bit-depth=4 --palette-size=16 " ] \
  || fail "icons: $icons"

# The message texts of the string table.
strings=$(extract 6 1 | iconv -f UTF-16LE -t UTF-8 | tr -c '[:print:]' '|')
for message in \
  "Windows CE Services not found on this computer. Setup cannot continue and will now exit." \
  "Setup" \
  "Could not create install directory. Setup cannot continue and will exit." \
  "An error occured writing your Windows CE application to disk. Setup cannot continue and will exit." \
  "The setup files are missing information. Setup cannot continue and will exit."; do
  [[ "$strings" == *"$message"* ]] || fail "string table lacks: $message"
done
echo "PASS: setup.exe"
