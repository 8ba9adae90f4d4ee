#!/bin/bash
# When the system refuses a thread (a process limit, a container's pids limit), the commands that
# work on several threads go on with fewer and give the same output: no abort. A small preloaded
# library makes one pthread_create of the run fail, the first, second or third.
set -u
bin=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0
check() { # WHAT EXPECTED SEEN
    if [ "$2" != "$3" ]; then echo "FAIL: $1: expected [$2], saw [$3]"; fail=1; fi
}

cat > refuse.c <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
static int calls;
int pthread_create(pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* arg) {
    static int (*real)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    if (!real) real = (int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*))dlsym(RTLD_NEXT, "pthread_create");
    const char* n = getenv("REFUSE_THREAD");
    if (n && ++calls == atoi(n)) return EAGAIN;
    return real(t, a, f, arg);
}
C
cc -shared -fPIC -o refuse.so refuse.c -ldl || { echo "cannot build the preloaded library"; exit 1; }
preload="$work/refuse.so"
# A sanitizer's runtime must come first among the preloaded libraries.
asan=$(ldd "$bin" | awk '/libasan/ {print $3}')
[ -n "$asan" ] && preload="$asan $preload"

export QUORVALE_PASSWORD=SECRET
# 5,000 cases: the JSON reader and the export's formatting both work on several threads. The
# cases are the program's own: a CSV imported, then exported as JSON.
python3 "$root/bench/case_rows.py" 5000 > cases.csv
mkdir base
(cd base && "$bin" import ../cases.csv >/dev/null && "$bin" export --output ../cases.json) ||
    { echo "FAIL: the first import and export"; exit 1; }
(cd base && "$bin" export --format csv --output ../expected.csv)

for n in 1 2 3; do
    mkdir "run$n"
    out=$(cd "run$n" && REFUSE_THREAD=$n LD_PRELOAD="$preload" "$bin" import ../cases.json 2>&1)
    check "import, thread $n refused: status" 0 $?
    (cd "run$n" && "$bin" export --format csv --output ../seen.csv)
    check "import, thread $n refused: the cases" "$(cat expected.csv)" "$(cat seen.csv)"
    out=$(cd base && REFUSE_THREAD=$n LD_PRELOAD="$preload" "$bin" export --output ../again.json 2>&1)
    check "export, thread $n refused: status ($out)" 0 $?
    cmp -s cases.json again.json || check "export, thread $n refused: the bytes" same different
done

# A few cases: the export's only thread, its writer, refused.
python3 "$root/bench/case_rows.py" 10 > few.csv
mkdir few
(cd few && "$bin" import ../few.csv >/dev/null && "$bin" export --output ../few.json)
out=$(cd few && REFUSE_THREAD=1 LD_PRELOAD="$preload" "$bin" export --output ../few-again.json 2>&1)
check "export of 10 cases, its writer refused: status ($out)" 0 $?
cmp -s few.json few-again.json || check "export of 10 cases, its writer refused: the bytes" same different

# taxsim on four threads with one of them refused: the same bytes as one thread.
{
    echo "taxsimid,year,mstat,pwages"
    for i in $(seq 1 20000); do echo "$i,1990,$((1 + i % 2)),$((i * 7))"; done
} > rows.csv
"$bin" taxsim --jobs 1 < rows.csv > one.csv
for n in 1 2; do
    REFUSE_THREAD=$n LD_PRELOAD="$preload" "$bin" taxsim --jobs 4 < rows.csv > four.csv 2> err.txt
    check "taxsim, thread $n refused: status ($(cat err.txt))" 0 $?
    cmp -s one.csv four.csv || check "taxsim, thread $n refused: the bytes" same different
done
[ "$fail" = 0 ] && echo "threads refused: all passed"
exit "$fail"
