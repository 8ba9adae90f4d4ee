#!/usr/bin/env bash
# taxsim gives the same bytes as it always has: varied rows in every form a field may take
# (tests/scripts/taxsim_varied_rows.py: quoted fields, blanks, empty fields, negative numbers,
# decimals, exponents, leading zeros, amounts beyond 10,000,000, CR LF and blank lines, a
# shuffled header with a column not read) through idtl 2, 0 and 5, --single and --reform, and
# files ending in each kind of bad row, on 1 and 8 threads. Each case's exit status and the
# SHA-256 of its standard output and standard error are those the calculator gave before its
# input was read in place.
set -euo pipefail
quorvale=$1
here=$(cd "$(dirname "$0")" && pwd)
gen=$here/taxsim_varied_rows.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo '{"exemptionAmount": 2500, "surtaxRate": 0, "standardDeduction": {"joint": 6000}}' \
    > "$work/reform.json"
python3 "$gen" 200000 2 > "$work/v2.csv"
python3 "$gen" 20000 0 > "$work/v0.csv"
python3 "$gen" 3000 5 > "$work/v5.csv"
bads=(number fields mstat unread quote multiline id year)
for bad in "${bads[@]}"; do python3 "$gen" 30000 2 "$bad" > "$work/bad-$bad.csv"; done

expected='idtl2 0 2a5b90160f8cf8a6618348852118392de5f71c714d1b93c96b8ca434294a5b96
idtl0 0 32e5f6d7cdd31ae5792ff94a05a6357f8b5f4712a6d0e36ddd896ec4bb1adcb4
idtl5 0 d2632f9e0c831a681e52ae537f025da1ae5dd97384da5d6290f78aaa53b81f9a
single 0 b446d7d5c4648f3a253aeb576a554a22458512753a15fe4a0e2718a13a7c4611
reform 0 f6906fb14d2f4b627a6c16c9179d6aec2a0e1f229412810385f6566d2cbbae6d
bad-number 2 746795ee0dc18b13d2683d2139f8ef0a676f5aeec38d78777170124c88fb9b79
bad-fields 2 cd22917e7e1ac9fdf4b6adfb104d133ad64994f0fb7c017937acf3868eaa8d35
bad-mstat 2 4002362881d707fe99cdf809403efdf51ad5cd82d33ce914b0c05c4a02bff1cc
bad-unread 2 54bee5d4713b67394a97422a33ee2afc6b380e170fb2ae28e81ff86cf03e06c4
bad-quote 2 a6167b49661c05d4e5fd905a4aea499a6284c6365706a17f7ee58f2991c2c0e3
bad-multiline 2 4d9706b4a200e943791fa2faed5f50f47fdb90757f8dda4c0228032693f257b6
bad-id 2 d09f347dfc3e57029314eaa88842301caa85e071c8ef972d0bad886d2cc71c8d
bad-year 2 affe7a5768dd50a79eb9993c2cac7aa24bcbcdff9d9078544cfca17d99d1fe1a'

run() {
    local jobs=$1 name=$2 status=0
    shift 2
    "$quorvale" taxsim --jobs "$jobs" --provenance "$work/prov" "$@" > "$work/out" \
        2> "$work/err" || status=$?
    echo "$name $status $(cat "$work/out" "$work/err" | sha256sum | cut -c1-64)"
}
for jobs in 1 8; do
    {
        run "$jobs" idtl2 "$work/v2.csv"
        run "$jobs" idtl0 "$work/v0.csv"
        run "$jobs" idtl5 "$work/v5.csv"
        run "$jobs" single --single "$work/v2.csv"
        run "$jobs" reform --reform "$work/reform.json" "$work/v2.csv"
        for bad in "${bads[@]}"; do run "$jobs" "bad-$bad" "$work/bad-$bad.csv"; done
    } > "$work/got"
    if ! diff <(echo "$expected") "$work/got"; then
        echo "--jobs $jobs: the bytes changed" >&2
        exit 1
    fi
done
# The bad rows' messages name the row and line the input gives them.
"$quorvale" taxsim --jobs 8 --provenance "$work/prov" "$work/bad-quote.csv" > /dev/null \
    2> "$work/err" || true
[[ $(cat "$work/err") == "quorvale taxsim: line 30166: error parsing data while strict checking enabled" ]] ||
    { echo "a malformed record: $(cat "$work/err")" >&2; exit 1; }
echo "the same bytes as before for every case on 1 and 8 threads"
