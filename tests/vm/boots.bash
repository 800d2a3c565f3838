# The boots of run-vm-test, sourced by it (and by test-boot-verdict with stand-in boots): runs
# each boot in the background, side by side, then gives each its verdict from its exit code and
# the checks its console shows.
#
# Needs: boot NAME (one boot, its console in $work/boot-NAME.log), log, work, boots, expect and
# boot_timeout. run_boots sets failed to 1 when any boot failed, else to 0.
# shellcheck shell=bash disable=SC2154,SC2034  # the globals named above are the sourcing script's

guest_started() {  # $1: a console log; the line may follow the firmware's terminal codes
  tr -d '\r' <"$1" | grep -q 'VMGUEST START'
}

# A boot that dies before the guest program starts failed for the host's sake, not the drive
# layer's: it gets one more try. A failure once the guest program runs is never retried.
boot_with_retry() {  # $1: boot name; the exit code of the boot that counts
  local name=$1 rc=0 last
  boot "$name" || rc=$?
  guest_started "$work/boot-$name.log" && return "$rc"
  mv "$work/boot-$name.log" "$work/boot-$name.first.log"
  # The kernel's panic line says why; without one, the last line the console shows.
  last=$(tr -d '\r' <"$work/boot-$name.first.log" | grep -m 1 -o 'Kernel panic.*' ||
         tr -d '\r' <"$work/boot-$name.first.log" | grep -v '^[[:space:]]*$' | tail -n 1 || true)
  log "boot $name died before the guest program started (qemu exit $rc; console: ${last:-empty}); booting it once more"
  rc=0
  boot "$name" || rc=$?
  return "$rc"
}

# One boot, as a background job of its own: the exit code that counts, also when set -e ends
# the job early, goes to $work/boot-NAME.status as it exits, whole or not at all.
boot_job() {  # $1: boot name
  job_status=$work/boot-$1.status
  trap 'echo "$?" >"$job_status.tmp" && mv "$job_status.tmp" "$job_status"' EXIT
  boot_with_retry "$1"
}

run_boots() {
  local name rc out console results problems retried lines line check
  for name in "${boots[@]}"; do
    rm -f "$work/boot-$name.first.log" "$work/boot-$name.status"
  done
  for name in "${boots[@]}"; do
    boot_job "$name" &
  done
  # Every boot is waited for here, before any other command runs, and its status is read from
  # its file: bash forgets the status of an ended job once a later command of this shell gets
  # its PID, and PIDs wrap on a busy machine.
  wait

  failed=0
  for name in "${boots[@]}"; do
    rc=""
    [ ! -e "$work/boot-$name.status" ] || read -r rc <"$work/boot-$name.status"
    out=$work/boot-$name.log
    console=$(tr -d '\r' <"$out")
    results=$(grep -o 'VMCHECK .*' <<<"$console" || true)
    problems=()
    retried=""
    [ -e "$work/boot-$name.first.log" ] && retried=" (second boot: the first died before the guest program started)"
    case $rc in
      "") problems+=("no exit status: the boot's job ended before it wrote one") ;;
      0) ;;
      124 | 137) problems+=("timed out after ${boot_timeout}s") ;;
      *) problems+=("qemu exited with $rc") ;;
    esac
    grep -q '^VMGUEST DONE' <<<"$console" || problems+=("the guest program did not finish")
    for check in ${expect[$name]}; do
      lines=$(grep "^VMCHECK $check " <<<"$results" || true)
      if [ -z "$lines" ]; then
        problems+=("$check: no result")
      fi
      while read -r line; do
        [ -n "$line" ] || continue
        [ "$(awk '{ print $3 }' <<<"$line")" = PASS ] || problems+=("$check: ${line#VMCHECK "$check" }")
      done <<<"$lines"
    done
    while read -r _ check _; do
      [ -n "$check" ] || continue
      [[ " ${expect[$name]//$'\n'/ } " == *" $check "* ]] || problems+=("$check: not expected in this boot")
    done <<<"$results"
    if [ ${#problems[@]} -eq 0 ]; then
      log "boot $name: $(wc -l <<<"$results") checks passed$retried"
      sed 's/^/    /' <<<"$results" >&2
    else
      failed=1
      log "boot $name FAILED$retried:"
      printf '    %s\n' "${problems[@]}" >&2
      log "boot $name console (last 60 lines):"
      tail -n 60 <<<"$console" | sed 's/^/    | /' >&2
    fi
  done
}
