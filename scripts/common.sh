# shellcheck shell=bash
# Shared by scripts/setup, scripts/test and the .ci scripts: the project root,
# which interpreter and which Public Suffix List to use, and timed stages.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# JOBS in the environment holds every build, CTest run, valgrind stage and
# fuzzer build to that many jobs; all cores unless set. Builds that a script
# leaves to `cmake --build` without -j (pip's among them) read
# CMAKE_BUILD_PARALLEL_LEVEL.
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
if [[ ! $JOBS =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a positive whole number, not '$JOBS'" >&2
  exit 2
fi
export JOBS CMAKE_BUILD_PARALLEL_LEVEL=$JOBS

# The CMake option PSL_FILE decides which Public Suffix List a build uses: the
# bundled snapshot unless set. PSL_FILE in the environment sets it for every
# build the scripts make and tells the tests which list that was; without it,
# PSL_CMAKE_ARG drops a value an earlier configure left in the cache.
if [[ -n ${PSL_FILE:-} ]]; then
  PSL_FILE=$(realpath -m "$PSL_FILE")
  export PSL_FILE
  PSL_CMAKE_ARG=-DPSL_FILE=$PSL_FILE
else
  PSL_CMAKE_ARG=-UPSL_FILE
fi
describe_psl_file() { echo "${PSL_FILE:-the bundled snapshot, data/public_suffix_list.dat}"; }

# The newest plain CPython release that pyenv has, else python3 from PATH.
# PYTHON in the environment overrides both.
pick_python() {
  if [[ -n ${PYTHON:-} ]]; then
    command -v "$PYTHON"
    return
  fi
  local pyenv_root=${PYENV_ROOT:-$HOME/.pyenv} newest
  newest=$(ls -1 "$pyenv_root/versions" 2>/dev/null | grep -E '^3\.[0-9]+\.[0-9]+$' | sort -V | tail -n 1)
  if [[ -n $newest && -x $pyenv_root/versions/$newest/bin/python3 ]]; then
    echo "$pyenv_root/versions/$newest/bin/python3"
  else
    command -v python3
  fi
}

# Root runs apt-get itself; anyone else goes through sudo.
as_root() {
  if [[ $(id -u) == 0 ]]; then "$@"; else sudo "$@"; fi
}

STAGE_TIMES=()

# stage NAME COMMAND...: runs the command with errexit on, prints how long it
# took, and ends the script with the command's status when it fails.
stage() {
  local name=$1 start=$SECONDS status
  shift
  echo
  echo "==> $name"
  set +e
  (set -e; "$@")
  status=$?
  set -e
  local took=$((SECONDS - start))
  STAGE_TIMES+=("$(printf '%-36s %5ds' "$name" "$took")$([[ $status == 0 ]] || echo "  FAILED (exit $status)")")
  if [[ $status != 0 ]]; then
    echo "==> $name: FAILED with exit status $status after ${took}s" >&2
    exit "$status"
  fi
  echo "==> $name: done in ${took}s"
}

print_stage_times() {
  local title=$1 line
  ((${#STAGE_TIMES[@]})) || return 0
  echo
  echo "== $title: time per stage"
  for line in "${STAGE_TIMES[@]}"; do echo "   $line"; done
}
