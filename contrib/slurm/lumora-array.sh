#!/bin/bash
# lumora-batch as a Slurm job array: each task processes its shard of one list of pictures and writes a
# report of its own. Submit it over the whole array, numbered from 0 (or from 1) without gaps; the number of
# tasks is the number of shards:
#
#   sbatch --array=0-15 --cpus-per-task=4 lumora-array.sh LIST REPORT_DIR [lumora-batch options...]
#
# LIST holds one picture a line (NUL-separated when the options include -0), by paths that every node sees
# alike, as on a shared file system. Task K of N writes REPORT_DIR/lumora-K-of-N.jsonl, replacing the one an
# earlier run of that task left. With --skip-existing among the options, a task that is run again (requeued
# after a node failure, or resubmitted) passes over the pictures it has already written.
#
# An array that does not start at 0 or 1 (--array=3, --array=2-3), or whose numbers have gaps, cannot be told
# from a rerun of some tasks of a larger array, which taken for a whole would process every picture again
# (and with --replace, replace originals a second time): it is refused. So is an array whose size differs
# from that of the reports already in REPORT_DIR, as a rerun of the first tasks (--array=0-2 of 0-15) would.
# To run some tasks of an array of N again, say N, and give the shard numbers (from 0) as task numbers:
#
#   LUMORA_SHARD_COUNT=16 sbatch --array=3,7 lumora-array.sh LIST REPORT_DIR [options...]
#
# LUMORA_BATCH names the program when it is not on the PATH.
#SBATCH --job-name=lumora
#SBATCH --output=lumora-%A_%a.out
set -euo pipefail

refuse() {
    echo "$0: $*" >&2
    exit 2
}

# A variable's value as a number, when it is one: plain digits, read in base 10 whatever zeros lead them.
number() {
    [[ $1 =~ ^[0-9]{1,9}$ ]] && echo $((10#$1))
}

if [ $# -lt 2 ]; then
    echo "usage: sbatch --array=0-N [sbatch options] $0 LIST REPORT_DIR [lumora-batch options...]" >&2
    exit 2
fi
list=$1
reports=$2
shift 2
if [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
    refuse "not a task of a Slurm job array; submit it with sbatch --array=0-N"
fi
task=$(number "$SLURM_ARRAY_TASK_ID") || refuse "SLURM_ARRAY_TASK_ID is not a task number: '$SLURM_ARRAY_TASK_ID'"

if [ -n "${LUMORA_SHARD_COUNT:-}" ]; then
    if ! count=$(number "$LUMORA_SHARD_COUNT") || ((count == 0)); then
        refuse "LUMORA_SHARD_COUNT must be the number of shards, a positive whole number, not" \
            "'$LUMORA_SHARD_COUNT'"
    fi
    ((task < count)) ||
        refuse "LUMORA_SHARD_COUNT=$count is too small for task $task: with LUMORA_SHARD_COUNT the task numbers" \
            "are the shard numbers, 0 to LUMORA_SHARD_COUNT-1, so it must be at least $((task + 1))"
    index=$task
else
    missing=''
    for variable in SLURM_ARRAY_TASK_MIN SLURM_ARRAY_TASK_MAX SLURM_ARRAY_TASK_COUNT; do
        number "${!variable:-}" >/dev/null || missing+=" $variable"
    done
    [ -z "$missing" ] ||
        refuse "Slurm did not tell the array's size (no number in$missing), so the number of shards is" \
            "unknown: submit the whole array with sbatch --array=0-N, or name the number of shards in" \
            "LUMORA_SHARD_COUNT"
    first=$(number "${SLURM_ARRAY_TASK_MIN:-}")
    last=$(number "${SLURM_ARRAY_TASK_MAX:-}")
    count=$(number "${SLURM_ARRAY_TASK_COUNT:-}")
    rerun_hint="to run some tasks of an array of N tasks again, name N: LUMORA_SHARD_COUNT=N sbatch"
    rerun_hint+=" --array=... with the shard numbers, from 0, as task numbers"
    ((first <= task && task <= last)) || refuse "task $task lies outside its array, tasks $first to $last"
    # With gaps in the task numbers (--array=0-20:2, or 1,5,9) a shard number would be missing.
    ((count == last - first + 1)) ||
        refuse "the array's task numbers ($first to $last, $count tasks) have gaps; give a range such as" \
            "--array=0-$((count - 1)); $rerun_hint"
    ((first <= 1)) ||
        refuse "the array starts at task $first, so it is not a whole array of shards but may be a rerun of" \
            "some tasks: a whole array starts at 0 (or 1); $rerun_hint"
    for report in "$reports"/lumora-*-of-*.jsonl; do
        [ -e "$report" ] || continue
        shards=${report##*-of-}
        shards=${shards%.jsonl}
        [ "$shards" = "$count" ] ||
            refuse "$reports holds reports of $shards shards, as $(basename -- "$report"), but this array has" \
                "$count tasks: it may be a rerun of some of their tasks. To run those again, say" \
                "LUMORA_SHARD_COUNT=$shards; for a new run of $count shards, remove those reports or give" \
                "another folder"
    done
    index=$((task - first))
fi

mkdir -p -- "$reports"
# The task's own share of the node, unless the options say otherwise.
exec "${LUMORA_BATCH:-lumora-batch}" --jobs "${SLURM_CPUS_PER_TASK:-1}" --files-from "$list" \
    --shard "$index/$count" --report "$reports/lumora-$index-of-$count.jsonl" "$@"
