#!/bin/bash
# Runs contrib/slurm/lumora-array.sh as Slurm would start one task of an array, with the SLURM_* variables
# set by hand and a stand-in for lumora-batch that prints the options it was given. Each case checks the
# shard and report a task is given, or that a task which cannot know its shard is refused (exit 2) with a
# message naming what is wrong, before lumora-batch runs. No cluster is needed.
#
#   array_script_test.sh ARRAY_SCRIPT
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 ARRAY_SCRIPT" >&2
    exit 2
fi
array_script=$(realpath -- "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/lumora-array-script.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
stand_in=$work/lumora-batch
printf '#!/bin/sh\necho "$@"\n' >"$stand_in"
chmod +x "$stand_in"
failures=0

# run_task REPORT_DIR VARIABLE=VALUE...: the task's exit status, standard output and standard error.
run_task() {
    local reports=$1
    shift
    status=0
    env -i PATH="$PATH" LUMORA_BATCH="$stand_in" "$@" \
        bash "$array_script" "$work/list" "$reports" -0 --quiet >"$work/out" 2>"$work/err" || status=$?
    out=$(<"$work/out")
    err=$(<"$work/err")
}

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect_shard "VARIABLES" SHARD: the task runs lumora-batch on that shard, with that shard's report.
expect_shard() {
    local variables=$1 shard=$2 reports=${3:-$work/reports}
    # shellcheck disable=SC2086 # the variables are words of their own
    run_task "$reports" $variables
    local expected="--jobs 1 --files-from $work/list --shard $shard --report $reports/lumora-${shard/\//-of-}.jsonl -0 --quiet"
    if [ "$status" -ne 0 ] || [ "$out" != "$expected" ]; then
        fail "$variables: exit $status, ran '$out' (expected '$expected'); $err"
    fi
}

# expect_refusal "VARIABLES" MESSAGE: the task ends with status 2 and MESSAGE, without running lumora-batch.
expect_refusal() {
    local variables=$1 message=$2 reports=${3:-$work/reports}
    # shellcheck disable=SC2086
    run_task "$reports" $variables
    if [ "$status" -ne 2 ] || [ -n "$out" ] || [[ $err != *"$message"* ]]; then
        fail "$variables: exit $status, ran '$out', said '$err' (expected 2 and '$message')"
    fi
}

array() { # FIRST LAST COUNT TASK
    echo "SLURM_ARRAY_TASK_MIN=$1 SLURM_ARRAY_TASK_MAX=$2 SLURM_ARRAY_TASK_COUNT=$3 SLURM_ARRAY_TASK_ID=$4"
}

# Whole arrays, from 0 or from 1, and some tasks run again with the count named.
expect_shard "$(array 0 3 4 0)" 0/4
expect_shard "$(array 0 3 4 3)" 3/4
expect_shard "$(array 1 4 4 1)" 0/4
expect_shard "$(array 1 4 4 4)" 3/4
expect_shard "$(array 0 0 1 0)" 0/1
expect_shard "$(array 010 010 1 010) LUMORA_SHARD_COUNT=016" 10/16 # leading zeros are not octal
expect_shard "SLURM_ARRAY_TASK_ID=3 LUMORA_SHARD_COUNT=4" 3/4
expect_shard "$(array 3 3 1 3) LUMORA_SHARD_COUNT=4" 3/4

# Part of an array cannot pass for a whole one.
rerun="may be a rerun of some tasks: a whole array starts at 0 (or 1); to run some tasks of an array of N tasks again, name N: LUMORA_SHARD_COUNT=N"
expect_refusal "$(array 3 3 1 3)" "the array starts at task 3, so it is not a whole array of shards but $rerun"
expect_refusal "$(array 2 3 2 2)" "the array starts at task 2"
expect_refusal "$(array 0 4 3 2)" "the array's task numbers (0 to 4, 3 tasks) have gaps; give a range such as --array=0-2"
expect_refusal "$(array 1 9 5 5)" "have gaps"
expect_refusal "$(array 0 3 4 7)" "task 7 lies outside its array, tasks 0 to 3"
# What Slurm did not tell, or told in a form that is no number, is refused in words, never by the shell.
unknown="Slurm did not tell the array's size (no number in"
expect_refusal "SLURM_ARRAY_TASK_ID=3" "$unknown SLURM_ARRAY_TASK_MIN SLURM_ARRAY_TASK_MAX SLURM_ARRAY_TASK_COUNT)"
expect_refusal "SLURM_ARRAY_TASK_ID=3 SLURM_ARRAY_TASK_MIN=0 SLURM_ARRAY_TASK_MAX=3" "$unknown SLURM_ARRAY_TASK_COUNT)"
expect_refusal "$(array 0 x 4 0)" "$unknown SLURM_ARRAY_TASK_MAX)"
expect_refusal "" "not a task of a Slurm job array"
expect_refusal "SLURM_ARRAY_TASK_ID=a[\$(touch\${IFS}$work/ran)] LUMORA_SHARD_COUNT=4" "SLURM_ARRAY_TASK_ID is not a task number"
[ ! -e "$work/ran" ] || fail "a task number ran a command"
# The count named in LUMORA_SHARD_COUNT must hold the task, and be a count.
expect_refusal "SLURM_ARRAY_TASK_ID=5 LUMORA_SHARD_COUNT=3" "LUMORA_SHARD_COUNT=3 is too small for task 5: with LUMORA_SHARD_COUNT the task numbers are the shard numbers, 0 to LUMORA_SHARD_COUNT-1, so it must be at least 6"
for count in 0 -4 x 4/8 1e3; do
    expect_refusal "SLURM_ARRAY_TASK_ID=0 LUMORA_SHARD_COUNT=$count" "LUMORA_SHARD_COUNT must be the number of shards, a positive whole number, not '$count'"
done

# Reports of another count in the folder tell a rerun of the first tasks of an array from a whole array.
earlier=$work/earlier
mkdir "$earlier"
: >"$earlier/lumora-0-of-4.jsonl"
expect_refusal "$(array 0 2 3 1)" "$earlier holds reports of 4 shards, as lumora-0-of-4.jsonl, but this array has 3 tasks: it may be a rerun of some of their tasks. To run those again, say LUMORA_SHARD_COUNT=4" "$earlier"
expect_refusal "$(array 1 3 3 1)" "holds reports of 4 shards" "$earlier"
expect_shard "$(array 0 3 4 2)" 2/4 "$earlier"
expect_shard "$(array 0 2 3 1) LUMORA_SHARD_COUNT=4" 1/4 "$earlier"

if ((failures > 0)); then
    echo "$failures case(s) failed" >&2
    exit 1
fi
echo "PASS"
