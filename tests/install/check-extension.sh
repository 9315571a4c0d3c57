#!/bin/sh
# The stock sqlite3 shell writes a family file with the name index's extension loaded, and
# the program then finds the person by that index:
#   check-extension.sh EXTENSION.so TEMPLATE.dbf LINEARY-CLI
set -eu
ext=$1 template=$2 cli=$3
fail() { echo "check-extension: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$template" "$work/family.mdb"
cd "$work"

# Without the extension the shell cannot add a name: the index is built on the function.
if out=$(sqlite3 family.mdb "INSERT INTO Individual(Name) VALUES('Ann Lee');" 2>&1); then
    fail "the shell added a person without the extension"
fi
echo "$out" | grep -q 'lineary_fold' || fail "unexpected refusal: $out"

# With it: insert, rename, and the file's own check.
out=$(sqlite3 -cmd ".load ${ext%.so}" family.mdb \
    "INSERT INTO Individual(Name, Sex) VALUES('Zoë Müller', 'Female');" \
    "INSERT INTO Individual(Name, Sex) VALUES('Åse Ødegård', 'Female');" \
    "UPDATE Individual SET Name = 'Zoë Berg-Müller' WHERE Name = 'Zoë Müller';" \
    "PRAGMA integrity_check;")
[ "$out" = ok ] || fail "integrity check after the writes: $out"

# The program finds both by the index, letter case aside, and the old name no longer.
"$cli" show family.mdb 'ZOË BERG-MÜLLER' | grep -q 'Zoë Berg-Müller' || fail "the renamed person is not found"
"$cli" show family.mdb 'åse ødegård' | grep -q 'Åse Ødegård' || fail "the added person is not found"
if "$cli" show family.mdb 'zoë müller' >/dev/null 2>&1; then
    fail "the old name is still found"
fi
echo "check-extension: the shell wrote the family with the extension and the program reads it"
