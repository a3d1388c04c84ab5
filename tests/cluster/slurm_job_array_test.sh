#!/bin/bash
# Runs contrib/slurm/lumora-array.sh as a 3-task job array on a one-node Slurm cluster of its own and
# checks that the tasks together do exactly what one lumora-batch process does: every picture once,
# the same bytes, and reports that list every picture once with the same outcome. Then two partial
# arrays, as a rerun of some tasks would be submitted without LUMORA_SHARD_COUNT, must be refused by
# every task before a picture is touched.
#
#   slurm_job_array_test.sh LUMORA_BATCH ARRAY_SCRIPT SAMPLES_DIR
#
# The cluster (munged, slurmctld, slurmd) lives in a temporary folder with a key of its own, its own
# munge socket and ports picked free, so a Slurm or munge set-up of the machine is neither used nor
# touched. slurmd has to start jobs, so the test needs root: run as another user it is skipped (77).
set -euo pipefail

readonly skipped=77
readonly tasks=3
readonly start_timeout=30 job_timeout=180

if [ $# -ne 3 ]; then
    echo "usage: $0 LUMORA_BATCH ARRAY_SCRIPT SAMPLES_DIR" >&2
    exit 2
fi
lumora_batch=$(realpath -- "$1")
array_script=$(realpath -- "$2")
samples=$(realpath -- "$3")

if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: the cluster's slurmd must run as root to start jobs"
    exit $skipped
fi
for program in mungekey munged munge unmunge slurmctld slurmd sbatch scontrol scancel; do
    if ! command -v "$program" >/dev/null; then
        echo "FAIL: $program is missing; scripts/install-deps.sh installs munge, slurmctld, slurmd and" \
            "slurm-client" >&2
        exit 1
    fi
done

started=$EPOCHREALTIME
work=$(mktemp -d "${TMPDIR:-/tmp}/lumora-cluster.XXXXXX")
conf=$work/slurm/slurm.conf
export SLURM_CONF=$conf
declare -A daemons=() # name -> pid
job='' job_ended=''

seconds_since() {
    local start=${1/[.,]/} now=${EPOCHREALTIME/[.,]/}
    printf '%d.%d' $(((now - start) / 1000000)) $(((now - start) % 1000000 / 100000))
}

# Each daemon's log, or what it wrote to standard error when it stopped before opening its log.
print_logs() {
    local log name
    for name in munge/munged slurm/slurmctld slurm/slurmd; do
        log=$work/$name.log
        [ -s "$log" ] || log=$work/$name.stderr
        if [ -f "$log" ]; then print_log "$log"; fi
    done
    for log in "$work"/jobs/*.out; do
        if [ -f "$log" ]; then print_log "$log"; fi
    done
}

print_log() {
    echo "----- $1"
    tail -n 60 -- "$1"
}

fail() {
    echo "FAIL: $*" >&2
    print_logs >&2
    exit 1
}

# Starts a daemon in the foreground of a background job, so that its pid is known for certain.
start_daemon() {
    local name=$1 folder=$2
    shift 2
    "$@" >"$folder/$name.stderr" 2>&1 &
    daemons[$name]=$!
}

# Runs CHECK... every tenth of a second until it succeeds; fails after SECONDS, or when a daemon stopped.
wait_for() {
    local seconds=$1 what=$2 deadline=$((SECONDS + $1)) name
    shift 2
    until "$@"; do
        for name in "${!daemons[@]}"; do
            kill -0 "${daemons[$name]}" 2>/dev/null || fail "$name stopped while waiting for $what"
        done
        ((SECONDS < deadline)) || fail "no $what after ${seconds}s"
        sleep 0.1
    done
}

stop_process() {
    local pid=$1 waited
    kill -TERM "$pid" 2>/dev/null || return 0
    for ((waited = 0; waited < 100; waited++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# A job step that outlived a stopped slurmd (slurmstepd and its lumora-batch) still carries this
# cluster's SLURM_CONF, which names no other cluster's folder. Read without a process per pid.
stop_job_leftovers() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        if [ "$pid" != $$ ] && started_here "$environ"; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
    done
}

started_here() {
    local variable
    while IFS= read -r -d '' variable; do
        [ "$variable" != "SLURM_CONF=$conf" ] || return 0
    done <"$1"
    return 1
} 2>/dev/null

clean_up() {
    [ -z "$job" ] || [ -n "$job_ended" ] || scancel "$job" 2>/dev/null || true
    local name
    for name in slurmd slurmctld munged; do
        [ -z "${daemons[$name]:-}" ] || stop_process "${daemons[$name]}"
    done
    stop_job_leftovers
    rm -rf -- "$work"
}
trap clean_up EXIT
trap 'exit 1' INT TERM HUP

port_in_use() {
    local hex
    hex=$(printf ':%04X ' "$1")
    # Local addresses of TCP sockets in state 0A, listening.
    cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | awk '$4 == "0A" { print $2 " " }' | grep -qF "$hex"
}

pick_free_port() {
    local port
    while true; do
        port=$((20000 + RANDOM % 40000))
        if [ "$port" != "${1:-}" ] && ! port_in_use "$port"; then
            echo "$port"
            return
        fi
    done
}

# --- munge: a key of its own and a socket of its own
mkdir -m 0700 "$work"/munge "$work"/slurm "$work"/slurm/state "$work"/slurm/spool "$work"/jobs
mungekey --create --keyfile="$work/munge/munge.key"
socket=$work/munge/munge.socket
start_daemon munged "$work/munge" munged --foreground --force --socket="$socket" \
    --key-file="$work/munge/munge.key" --pid-file="$work/munge/munged.pid" \
    --seed-file="$work/munge/munged.seed" --log-file="$work/munge/munged.log"
munge_answers() {
    munge --socket="$socket" --no-input 2>/dev/null | unmunge --socket="$socket" >/dev/null 2>&1
}
wait_for $start_timeout "answer of munged on $socket" munge_answers

# --- Slurm: one node, this machine, on ports that a default installation (6817, 6818) does not use
node=$(hostname -s)
controller_port=$(pick_free_port)
node_port=$(pick_free_port "$controller_port")
: >"$work/slurm/plugstack.conf"
# CPUs enough for every task at once, even on a smaller machine (config_overrides lets slurmd accept it).
cpus=$(nproc)
((cpus >= tasks)) || cpus=$tasks
cat >"$conf" <<EOF
ClusterName=lumoratest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$work/slurm/state
SlurmdSpoolDir=$work/slurm/spool
SlurmctldPidFile=$work/slurm/slurmctld.pid
SlurmdPidFile=$work/slurm/slurmd.pid
SlurmctldLogFile=$work/slurm/slurmctld.log
SlurmdLogFile=$work/slurm/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
PlugStackConfig=$work/slurm/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
MailProg=/bin/true
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
ReturnToService=2
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=lumora Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
start_daemon slurmctld "$work/slurm" slurmctld -D -i -f "$conf"
start_daemon slurmd "$work/slurm" slurmd -D -f "$conf"
node_idle() {
    scontrol -o show node "$node" 2>/dev/null | grep -q ' State=IDLE '
}
wait_for $start_timeout "idle node $node" node_idle
echo "cluster up after $(seconds_since "$started")s (ports $controller_port, $node_port)"

# --- the same pictures, once for one lumora-batch process and once for the array
pictures=()
for picture in "$samples"/*; do
    case $picture in *.md) continue ;; esac
    pictures+=("$(basename -- "$picture")")
done
[ ${#pictures[@]} -ge $tasks ] || fail "fewer than $tasks pictures in $samples"
for run in reference cluster; do
    mkdir "$work/$run"
    for picture in "${pictures[@]}"; do
        cp -p -- "$samples/$picture" "$work/$run/"
        printf '%s\0' "$work/$run/$picture" >>"$work/$run.list"
    done
done

phase=$EPOCHREALTIME
status=0
"$lumora_batch" --quiet --subfolder out -0 --files-from "$work/reference.list" \
    --report "$work/reference.jsonl" || status=$?
[ $status -le 1 ] || fail "lumora-batch alone exited with $status"
echo "one lumora-batch process: $(seconds_since "$phase")s"

phase=$EPOCHREALTIME
# In the environment rather than by --export=ALL,LUMORA_BATCH=...: with a variable named there, slurmd
# first loads root's login environment, which takes seconds.
job=$(LUMORA_BATCH=$lumora_batch sbatch --parsable --array=0-$((tasks - 1)) --chdir="$work/jobs" \
    --output="$work/jobs/lumora-%A_%a.out" \
    "$array_script" "$work/cluster.list" "$work/reports" -0 --quiet --subfolder out) ||
    fail "sbatch refused the array"
job=${job%%;*}

# Sets states to one "task state exit-code" line per task of the job, once its TASKS tasks have ended.
# Until the array is split, its pending tasks show as a single record.
array_finished() {
    local count=$1
    states=$(scontrol -o show job "$job" 2>/dev/null |
        sed -n 's/.* ArrayTaskId=\([0-9]*\) .* JobState=\([A-Z_]*\) .* ExitCode=\([0-9:]*\) .*/\1 \2 \3/p' |
        sort -n) || return 1
    [ -n "$states" ] && [ "$(wc -l <<<"$states")" -eq "$count" ] &&
        ! grep -qE ' (PENDING|CONFIGURING|RUNNING|COMPLETING|SUSPENDED|REQUEUED)' <<<"$states"
}
wait_for $job_timeout "end of every task of job $job" array_finished $tasks
job_ended=yes
echo "job array of $tasks tasks, from sbatch to its end: $(seconds_since "$phase")s"

# --- every task exited as lumora-batch does: 1 when its share held a picture that failed, else 0
for ((task = 0; task < tasks; task++)); do
    report=$work/reports/lumora-$task-of-$tasks.jsonl
    [ -f "$report" ] || fail "task $task wrote no report $report"
    expected=0
    ! grep -q '"status":"failed"' "$report" || expected=1
    read -r _ state exit_code < <(grep "^$task " <<<"$states") || fail "job $job has no task $task"
    [ "$exit_code" = "$expected:0" ] ||
        fail "task $task ended $state with exit code $exit_code, not $expected:0"
done

# "name status", sorted, for each line of the reports; a line that is not a whole object fails the test.
outcomes() {
    local file
    for file in "$@"; do
        ! grep -qv '^{"source":"[^"]*",.*"status":"[a-z]*".*}$' "$file" ||
            fail "a line of $file does not parse"
    done
    sed 's|^{"source":"[^"]*/\([^"/]*\)",.*"status":"\([a-z]*\)".*}$|\1 \2|' "$@" | sort
}
outcomes "$work/reference.jsonl" >"$work/reference.outcomes"
[ "$(wc -l <"$work/reference.outcomes")" -eq ${#pictures[@]} ] || fail "the reference report misses pictures"
grep -q ' written$' "$work/reference.outcomes" || fail "lumora-batch alone wrote no picture"
outcomes "$work"/reports/*.jsonl >"$work/cluster.outcomes"
diff -u "$work/reference.outcomes" "$work/cluster.outcomes" >&2 ||
    fail "the tasks' reports do not list every picture once with the outcome of one process"

# --- the results: the same files, byte for byte, and nothing else
diff -r "$work/reference/out" "$work/cluster/out" >&2 || fail "the array's results differ from one process's"

# --- a partial array is no whole: --array=1-2 after the first task succeeded, as two tasks of a 2-task
# array, would process every picture again. It starts at 1, so only the reports of 3 shards in the folder
# tell it from a whole array; --array=2-3 starts where no whole array does.
phase=$EPOCHREALTIME
before=$(find "$work/cluster" -type f -printf '%p %s %T@\n' | sort)
for range in 1-2 2-3; do
    job_ended=''
    job=$(LUMORA_BATCH=$lumora_batch sbatch --parsable --array=$range --chdir="$work/jobs" \
        --output="$work/jobs/rerun-%A_%a.out" \
        "$array_script" "$work/cluster.list" "$work/reports" -0 --quiet --subfolder out) ||
        fail "sbatch refused the array $range"
    job=${job%%;*}
    wait_for $job_timeout "end of every task of job $job" array_finished 2
    job_ended=yes
    while read -r task state exit_code; do
        [ "$exit_code" = "2:0" ] || fail "task $task of --array=$range ended $state with $exit_code, not 2:0"
    done <<<"$states"
done
grep -q "holds reports of $tasks shards" "$work"/jobs/rerun-*.out || fail "no task named the earlier reports"
grep -q "the array starts at task 2" "$work"/jobs/rerun-*.out || fail "no task named where its array starts"
[ "$(find "$work/cluster" -type f -printf '%p %s %T@\n' | sort)" = "$before" ] ||
    fail "a refused task changed a picture or a result"
[ "$(find "$work/reports" -type f | wc -l)" -eq $tasks ] || fail "a refused task wrote a report"
echo "two partial arrays refused: $(seconds_since "$phase")s"

written=$(grep -c ' written$' "$work/cluster.outcomes")
echo "PASS: $tasks tasks, ${#pictures[@]} pictures ($written written), $(seconds_since "$started")s in all"
