#!/bin/bash
# lumora-batch as a Slurm job array: each task processes its shard of one list of pictures and writes a
# report of its own. Submit it over a range of task numbers; the number of tasks is the number of shards:
#
#   sbatch --array=0-15 --cpus-per-task=4 lumora-array.sh LIST REPORT_DIR [lumora-batch options...]
#
# LIST holds one picture a line (NUL-separated when the options include -0), by paths that every node sees
# alike, as on a shared file system. Task K of N writes REPORT_DIR/lumora-K-of-N.jsonl, replacing the one an
# earlier run of that task left. With --skip-existing among the options, a task that is run again (requeued
# after a node failure, or resubmitted) passes over the pictures it has already written.
#
# To run only some tasks of an array of N again, say N: LUMORA_SHARD_COUNT=16 sbatch --array=3,7 ...
# (the task numbers are then the shard numbers, from 0). LUMORA_BATCH names the program when it is not on
# the PATH.
#SBATCH --job-name=lumora
#SBATCH --output=lumora-%A_%a.out
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: sbatch --array=0-N [sbatch options] $0 LIST REPORT_DIR [lumora-batch options...]" >&2
    exit 2
fi
list=$1
reports=$2
shift 2
if [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
    echo "$0: not a task of a Slurm job array; submit it with sbatch --array=0-N" >&2
    exit 2
fi

if [ -n "${LUMORA_SHARD_COUNT:-}" ]; then
    count=$LUMORA_SHARD_COUNT
    index=$SLURM_ARRAY_TASK_ID
else
    span=$((SLURM_ARRAY_TASK_MAX - SLURM_ARRAY_TASK_MIN + 1))
    count=${SLURM_ARRAY_TASK_COUNT:-$span}
    # With gaps in the task numbers (--array=0-20:2, or 1,5,9) a shard number would be missing.
    if [ "$count" -ne "$span" ]; then
        echo "$0: the array's task numbers have gaps; give a range such as --array=0-$((count - 1)), or the" \
            "number of shards in LUMORA_SHARD_COUNT" >&2
        exit 2
    fi
    index=$((SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN))
fi

mkdir -p -- "$reports"
# The task's own share of the node, unless the options say otherwise.
exec "${LUMORA_BATCH:-lumora-batch}" --jobs "${SLURM_CPUS_PER_TASK:-1}" --files-from "$list" \
    --shard "$index/$count" --report "$reports/lumora-$index-of-$count.jsonl" "$@"
