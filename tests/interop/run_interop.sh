#!/usr/bin/env bash
# SQL from the tools people use, and files that other language runtimes
# write. Run by CTest on the release build:
#   run_interop.sh BIN_DIR SOURCE_DIR
# - the sqlite3 shell and Python's sqlite3 module load dosfile.so and read,
#   insert, update, and see refused writes and a rollback leave the file;
# - count(*) while another process appends in mode 0x42;
# - a GnuCOBOL and a Free Pascal program write files that q9dos exports and
#   imports back byte for byte, and read files that q9dos imported;
# - guess finds the record length of those files, and check passes them
#   both with their own layout and with the layout guess printed.
set -euo pipefail
bin=$1
src=$2
here=$src/tests/interop
work=$(mktemp -d /tmp/q9interop-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
q9dos=$bin/q9dos
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
expect() {  # expect NAME EXPECTED ACTUAL
  if [[ "$2" != "$3" ]]; then
    fail "$1"
    diff <(echo "$2") <(echo "$3") || true
  fi
}
fresh_customers() { cp "$src/examples/customers.dat" "$src/examples/customers.layout" .; }

echo "--- sqlite3 shell"
fresh_customers
out=$(sqlite3 :memory: <<SQL
.load $bin/dosfile
CREATE VIRTUAL TABLE c USING dosfile('customers.dat', 'customers.layout', mode=0x42, options='/FILEBUFFERS=16');
SELECT count(*), dos_sum(BALANCE) FROM c WHERE BALANCE > CREDIT_LIMIT;
SELECT ADDRESS_CITY, count(*) FROM c WHERE STATUS = 2 GROUP BY ADDRESS_CITY ORDER BY 2 DESC, 1 LIMIT 2;
SELECT rowid, ID, NAME_LAST FROM c ORDER BY rowid DESC LIMIT 2;
INSERT INTO c(ID, NAME_FIRST, NAME_LAST, BALANCE, MONTHLY_3) VALUES (300001, 'Shell', 'Session', 99.9, 12);
SELECT last_insert_rowid();
UPDATE c SET CREDIT_LIMIT = 250, PHONE = '+1 555' WHERE rowid = last_insert_rowid();
SELECT ID, NAME_FIRST, BALANCE, CREDIT_LIMIT, PHONE, MONTHLY_3 FROM c WHERE rowid = 375001;
SELECT position, record ->> 'ID' FROM dosfile('customers.dat', 'customers.layout') WHERE rowid >= 375001;
SQL
)
expect "sqlite3 shell session" "681|10988683.03
Bergen|60
Leeds|55
374851|102500|Schmidt
374701|102499|Fischer
375001
300001|Shell|99.9|250|+1 555|12
375001|300001" "$out"
expect "file size after the shell's insert" 375150 "$(stat -c %s customers.dat)"

echo "--- python sqlite3 module"
fresh_customers
/usr/bin/python3 "$here/python_session.py" "$bin" || fail "python session"

echo "--- count(*) while another process appends"
fresh_customers
appends=50000
{
  echo "open 0x42"
  for ((i = 1; i <= appends; i++)); do
    echo "add ID=$((900000 + i)) NAME.LAST=Appended ORDERS=$((i % 1000))"
  done
  echo "close"
} >appends.txt
query="SELECT count(*), sum(ID >= 900000 AND (NAME_LAST IS NOT 'Appended' OR ORDERS != (ID - 900000) % 1000)) FROM c;"
"$q9dos" --mode 0x42 run appends.txt --file customers.dat -l customers.layout >/dev/null &
appender=$!
counts=()
while kill -0 "$appender" 2>/dev/null; do
  counts+=("$(sqlite3 :memory: ".load $bin/dosfile" \
    "CREATE VIRTUAL TABLE c USING dosfile('customers.dat', 'customers.layout')" "$query")")
done
wait "$appender" || fail "the appender failed"
seen=0
for c in "${counts[@]}"; do
  n=${c%%|*}
  torn=${c##*|}
  if ((n < 2500 || n > 2500 + appends)) || [[ "$torn" != 0 && "$torn" != "" ]]; then
    fail "count(*) during appends: $c"
  fi
  ((n > 2500 && n < 2500 + appends)) && seen=$((seen + 1))
done
echo "${#counts[@]} counts while appending, $seen of them part-way"
final=$(sqlite3 :memory: ".load $bin/dosfile" \
  "CREATE VIRTUAL TABLE c USING dosfile('customers.dat', 'customers.layout')" "$query")
expect "count after the appends" "$((2500 + appends))|0" "$final"

roundtrip() {  # roundtrip NAME FILE LAYOUT
  local name=$1 file=$2 layout=$3
  for format in csv json; do
    "$q9dos" export "$file" -l "$layout" -f "$format" -o "$name.$format"
    "$q9dos" import "$name-$format.dat" -l "$layout" --from "$name.$format" --create >/dev/null
    cmp "$file" "$name-$format.dat" || fail "$name: $format export and import changed bytes"
  done
}

guess_and_check() {  # guess_and_check NAME FILE LAYOUT
  local name=$1 file=$2 layout=$3 length report
  length=$("$q9dos" stat "$file" -l "$layout" | sed -n 's/^record length  *\([0-9]*\) bytes$/\1/p')
  "$q9dos" guess "$file" >"$name-guessed.layout" || fail "$name: guess"
  expect "$name: guess finds the record length" "size $length" \
    "$(grep '^size ' "$name-guessed.layout")"
  report=$("$q9dos" check "$file" -l "$layout") || fail "$name: check with its layout: $report"
  report=$("$q9dos" check "$file" -l "$name-guessed.layout") ||
    fail "$name: check with the guessed layout: $report
$(cat "$name-guessed.layout")"
}

echo "--- GnuCOBOL"
cobc -x -o cobol_write "$here/cobol_write.cob"
cobc -x -o cobol_read "$here/cobol_read.cob"
./cobol_write cobol.dat
roundtrip cobol cobol.dat "$here/cobol.layout"
expect "q9dos reads the COBOL file" 'NAME,BALANCE,QTY,COUNT,SMALL,CODE,RATE
ALPHA,-1234.56,42,123456789,-7,1234,0.125
BETA GAMMA,9876543.21,99999,-5,9999,999999,-2.5
,0.00,0,0,0,0,0
ITEM 0001,-38765.43,1637,-8987655,483,16411,-2.875' "$(tr -d '\r' <cobol.csv | head -5)"
expect "q9dos reads the last COBOL record" 'ITEM 0060,34074.20,98220,35442000,-520,984660,4.5' \
  "$(tr -d '\r' <cobol.csv | tail -1)"
expect "COBOL records" 64 "$(wc -l <cobol.csv)"
guess_and_check cobol cobol.dat "$here/cobol.layout"
printf '%s\r\n' 'NAME,BALANCE,QTY,COUNT,SMALL,CODE,RATE' 'from q9dos,-0.01,7,-2147483648,32767,42,1e-3' \
  'second,1234567.89,0,2147483647,-32768,999999,-0.5' >made.csv
"$q9dos" import made-cobol.dat -l "$here/cobol.layout" --from made.csv --create >/dev/null
expect "COBOL reads what q9dos imported" "[from q9dos  ]      -0.01     7 -2147483648  32767 000042    0.001
[second      ] 1234567.89     0  2147483647 -32768 999999   -0.500" "$(./cobol_read made-cobol.dat)"

echo "--- Free Pascal"
fpc -v0 -FEpascal -o"$work/pascal_write" "$here/pascal_write.pas" >/dev/null
fpc -v0 -FEpascal -o"$work/pascal_read" "$here/pascal_read.pas" >/dev/null
./pascal_write pascal.dat
roundtrip pascal pascal.dat "$here/pascal.layout"
expect "q9dos reads the Pascal file" 'ID,QTY,STOCK,FLAG,PRICE,RATE,NAME,CODE
1,-3,65535,7,19.99,0.5,Widget,W1
-2147483648,32767,0,255,-1e+10,-0.125,Gadget deluxe,GDLX
0,0,0,0,0,0,,' "$(tr -d '\r' <pascal.csv | head -4)"
expect "q9dos reads the last Pascal record" '275140,15380,61860,240,122,6.571429,Item 60,N60' \
  "$(tr -d '\r' <pascal.csv | tail -1)"
expect "Pascal records" 64 "$(wc -l <pascal.csv)"
guess_and_check pascal pascal.dat "$here/pascal.layout"
printf '%s\n' '{"ID":42,"QTY":-1,"STOCK":1000,"FLAG":1,"PRICE":2.5,"RATE":0.25,"NAME":"made by q9dos","CODE":"Q9"}' >made.json
"$q9dos" import made-pascal.dat -l "$here/pascal.layout" --from made.json --create >/dev/null
expect "Pascal reads what q9dos imported" "42 -1 1000 1 2.50 0.250 [made by q9dos] [Q9  ]" \
  "$(./pascal_read made-pascal.dat)"

if ((failures > 0)); then
  echo "interop: $failures failed"
  exit 1
fi
echo "interop: all passed"
