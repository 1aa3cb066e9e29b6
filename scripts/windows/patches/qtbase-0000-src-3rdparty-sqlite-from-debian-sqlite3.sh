#!/bin/bash
# qtbase 6.8.2: Debian's dfsg tarball removes src/3rdparty/sqlite (Files-Excluded), which Qt's SQLite
# plugin compiles in when FEATURE_system_sqlite is OFF. Put it back from Debian's own SQLite source:
# sqlite3 3.46.1-7+deb13u2 (trixie), its 15 Debian patches applied, amalgamation generated.
# usage: qtbase-0000-...sh <sqlite3-3.46.1 source, Debian patches applied> <qtbase source>
set -e
sqlite_src=$(cd "$1" && pwd); qtbase=$(cd "$2" && pwd)
work=$(mktemp -d)
cd "$work"
"$sqlite_src/configure" --disable-tcl > /dev/null
make sqlite3.c > /dev/null
mkdir -p "$qtbase/src/3rdparty/sqlite"
cp sqlite3.c sqlite3.h sqlite3ext.h "$qtbase/src/3rdparty/sqlite/"
rm -rf "$work"
