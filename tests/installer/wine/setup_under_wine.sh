#!/usr/bin/env bash
# Runs the test build of setup.exe under Wine, headless under Xvfb, against
# a stand-in Windows CE application manager, and checks what it leaves.
#
#   setup_under_wine.sh WORK WINDOWS_BUILD GOLDEN_INI CABINET STEP
#
# WORK is this run's folder (its Wine prefix is WORK/prefix), WINDOWS_BUILD
# holds setup_test.exe and ceappmgr_stub.exe, GOLDEN_INI and CABINET are the
# bytes the two package files must have. STEP is "prefix" (make a fresh
# prefix with the stand-in manager in it), "cleanup" (remove WORK) or one of
# the cases below.
set -euo pipefail

# Wine takes only absolute prefix paths.
work=$(realpath -m "$1") windows_build=$(realpath "$2") golden_ini=$3 cabinet=$4 step=$5

export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
# No Mono or Gecko download prompts.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

drive_c=$WINEPREFIX/drive_c
manager_dir="$drive_c/Program Files/CE Stub"
folder="$manager_dir/Plenvo"
manager_key='HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\CEAPPMGR.EXE'
manager_path='C:\Program Files\CE Stub\CEAPPMGR.EXE'
canaries=("$drive_c/Program.exe" "$drive_c/Program Files/CE.exe")
stub_log=$work/stub.log
message_log=$work/messages.log

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs its arguments under a private X server and waits until every Wine
# process of the prefix (the started manager too) has ended. Xvfb picks a
# free display itself and reports it when it is ready, so runs side by side
# never race for one.
xvfb=""
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true' EXIT

headless() {
  local ready=$work/xvfb.ready
  rm -f "$ready"
  mkfifo "$ready"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$ready" >/dev/null 2>&1 &
  xvfb=$!
  local display=""
  read -r display <"$ready" || true
  rm -f "$ready"
  if [ -z "$display" ]; then
    wait "$xvfb" || true
    fail "Xvfb did not start"
  fi
  local status=0
  DISPLAY=:$display "$@" || status=$?
  wineserver -w || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  return "$status"
}

windows_path() {  # a host path as Wine's drive Z: shows it
  local path=$1
  echo "Z:${path//\//\\}"
}

case $step in
  prefix)
    rm -rf "$work"
    mkdir -p "$work"
    # A first wineboot on a loaded machine now and then gives up before the
    # prefix is complete; a fresh try from an empty prefix settles it.
    made=""
    for attempt in 1 2 3; do
      if headless wineboot --init >"$work/wineboot.log" 2>&1; then made=1; break; fi
      wineserver -k 2>/dev/null || true
      rm -rf "$WINEPREFIX"
    done
    [ -n "$made" ] || { cat "$work/wineboot.log" >&2; fail "wineboot could not make the prefix"; }
    mkdir -p "$manager_dir"
    cp "$windows_build/ceappmgr_stub.exe" "$manager_dir/CEAPPMGR.EXE"
    exit 0
    ;;
  cleanup)
    rm -rf "$work"
    exit 0
    ;;
esac

[ -d "$WINEPREFIX" ] || fail "no Wine prefix: the prefix step has not run"

# Every case starts from the prefix as the prefix step left it.
rm -rf "$folder" "$stub_log" "$message_log"
rm -f "${canaries[@]}"
registry=(wine reg delete "$manager_key" /f)

case $step in
  success)
    registry=(wine reg add "$manager_key" /ve /t REG_SZ /d "$manager_path" /f)
    ;;
  replaces_older_files)
    # An expandable value, as installers of the manager may write it.
    registry=(wine reg add "$manager_key" /ve /t REG_EXPAND_SZ /d '%ProgramFiles%\CE Stub\CEAPPMGR.EXE' /f)
    mkdir -p "$folder"
    printf 'older install.ini, longer than the new one%.0s' {1..10} > "$folder/install.ini"
    printf 'older cabinet' > "$folder/Plenvo1.44.CAB"
    ;;
  no_registry_key) ;;
  file_in_place_of_folder)
    registry=(wine reg add "$manager_key" /ve /d "$manager_path" /f)
    printf 'a plain file' > "$folder"
    ;;
  folder_in_place_of_ini)
    registry=(wine reg add "$manager_key" /ve /d "$manager_path" /f)
    mkdir -p "$folder/install.ini"
    ;;
  manager_missing)
    # Registered, but the program is not there: the start fails.
    registry=(wine reg add "$manager_key" /ve /d 'C:\Program Files\CE Stub\NOMANAGER.EXE' /f)
    ;;
  canary_never_run)
    # Programs at each blank of the manager's path, which an unquoted start
    # would run instead of the manager.
    registry=(wine reg add "$manager_key" /ve /d "$manager_path" /f)
    for canary in "${canaries[@]}"; do cp "$windows_build/ceappmgr_stub.exe" "$canary"; done
    ;;
  *) fail "unknown step $step" ;;
esac

# One Xvfb and one wineserver for the registry set-up and the installer.
{
  printf '%q ' "${registry[@]}"
  printf '>/dev/null 2>&1 || true\n'
  printf 'OSTREL_STUB_LOG=%q OSTREL_SETUP_MESSAGE_LOG=%q wine %q\n' \
    "$(windows_path "$stub_log")" "$(windows_path "$message_log")" "$windows_build/setup_test.exe"
} > "$work/run.sh"
set +e
headless bash "$work/run.sh"
status=$?
set -e
[ "$status" -eq 0 ] || fail "setup_test.exe ended with $status"

expect_message() {  # caption, text
  local expected
  expected=$(printf '%s\t%s' "$1" "$2")
  [ -f "$message_log" ] || fail "no message box was shown; expected: $2"
  [ "$(cat "$message_log")" = "$expected" ] || fail "message boxes: $(cat "$message_log"); expected: $expected"
}
expect_manager_not_run() {
  [ ! -e "$stub_log" ] || fail "the manager was started: $(cat "$stub_log")"
}
expect_installed() {
  [ ! -e "$message_log" ] || fail "a message box was shown: $(cat "$message_log")"
  cmp "$golden_ini" "$folder/install.ini" || fail "install.ini differs from the golden file"
  cmp "$cabinet" "$folder/Plenvo1.44.CAB" || fail "the cabinet differs from the one in setup.exe"
  local listed
  listed=$(cd "$folder" && ls -A | tr '\n' ' ')
  [ "$listed" = "Plenvo1.44.CAB install.ini " ] || fail "the folder holds: $listed"
  local expected
  expected=$(printf '%s\n%s' 'C:\Program Files\CE Stub\CEAPPMGR.EXE' \
    '"C:\Program Files\CE Stub\CEAPPMGR.EXE" "C:\Program Files\CE Stub\Plenvo\install.ini"')
  [ -f "$stub_log" ] || fail "the manager was not started"
  [ "$(cat "$stub_log")" = "$expected" ] || fail "the manager ran as: $(cat "$stub_log")"
}

case $step in
  success | replaces_older_files | canary_never_run)
    expect_installed
    ;;
  no_registry_key)
    expect_message "Setup" \
      "Windows CE Services not found on this computer. Setup cannot continue and will now exit."
    [ ! -e "$folder" ] || fail "the install folder was made"
    expect_manager_not_run
    ;;
  manager_missing)
    expect_message "Setup" \
      "Windows CE Services not found on this computer. Setup cannot continue and will now exit."
    cmp "$golden_ini" "$folder/install.ini" || fail "install.ini differs from the golden file"
    expect_manager_not_run
    ;;
  file_in_place_of_folder)
    expect_message 'C:\Program Files\CE Stub\Plenvo' \
      "Could not create install directory. Setup cannot continue and will exit."
    [ "$(cat "$folder")" = "a plain file" ] || fail "the file in the folder's place was changed"
    expect_manager_not_run
    ;;
  folder_in_place_of_ini)
    expect_message 'C:\Program Files\CE Stub\Plenvo' \
      "An error occured writing your Windows CE application to disk. Setup cannot continue and will exit."
    [ -d "$folder/install.ini" ] || fail "the folder named install.ini is gone"
    listed=$(cd "$folder" && ls -A | tr '\n' ' ')
    [ "$listed" = "install.ini " ] || fail "files were left behind: $listed"
    [ -z "$(ls -A "$folder/install.ini")" ] || fail "something was written into the folder install.ini"
    expect_manager_not_run
    ;;
esac
echo "PASS: $step"
