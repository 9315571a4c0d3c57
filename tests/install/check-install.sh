#!/bin/sh
# Installs the build into a fresh prefix and uses what landed there, as a user would:
#   check-install.sh BUILD_DIR PREFIX SAMPLE.ged
set -eu
build=$1 prefix=$2 sample=$3
id=org.lineary.Lineary
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "check-install: $*" >&2; exit 1; }
for f in bin/lineary bin/lineary-cli \
         share/lineary/Linearytemp.dbf share/lineary/LinearyHelp.html share/lineary/Indlist.rpt share/lineary/birthday.rpt \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
         share/icons/hicolor/256x256/apps/$id.png share/man/man1/lineary-cli.1; do
    [ -s "$prefix/$f" ] || fail "missing after install: $f"
done
ls "$prefix"/lib/*/lineary/linearyfold.so >/dev/null 2>&1 || fail "missing after install: lib/<multiarch>/lineary/linearyfold.so"
[ -x "$prefix/bin/lineary" ] && [ -x "$prefix/bin/lineary-cli" ] || fail "the programs are not executable"
grep -qx 'Exec=lineary %f' "$prefix/share/applications/$id.desktop" || fail "the desktop entry does not start lineary %f"
for size in 48 256; do
    file "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size" ||
        fail "the $size px icon is not a $size x $size PNG"
done
if command -v man >/dev/null; then
    problems=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/lineary-cli.1" 2>&1 >/dev/null || echo "man failed")
    [ -z "$problems" ] || fail "the manual page has faults: $problems"
fi

# The installed command line on a sample, away from the build.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$prefix/bin/lineary-cli" import "$sample" family.mdb >/dev/null
"$prefix/bin/lineary-cli" list family.mdb | grep -qx 'William Shakespeare' || fail "the imported family lacks William Shakespeare"
"$prefix/bin/lineary-cli" show family.mdb 'william shakespeare' | grep -q 'Stratford' || fail "show did not find the record"
# The report reads its template from share/lineary, as the installed program finds it.
"$prefix/bin/lineary-cli" report detailed family.mdb -o family.pdf >/dev/null
head -c 5 family.pdf | grep -q '%PDF-' || fail "the installed lineary-cli wrote no report"
echo "check-install: the install under $prefix works"
