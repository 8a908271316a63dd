#!/usr/bin/env bash
# Builds the Debian package and the source tarball of Velorin in a temporary
# folder and checks what they hold and what they say about themselves, without
# installing anything. lintian, hardening-check (devscripts), mandoc and groff
# check the package too where they are installed.
#
#   check_package.sh [source-dir]
#
# source-dir defaults to the checkout this script lives in. Exit status 0 when
# every check passes, 1 when one fails, 77 (skipped) without the Debian tools.
set -euo pipefail

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "${1:-$script_dir/../..}" && pwd)

for tool in cmake cpack dpkg dpkg-deb; do
  if ! command -v "$tool" >/dev/null; then
    echo "check_package: $tool not found; skipped"
    exit 77
  fi
done

work_dir=$(mktemp -d "${TMPDIR:-/tmp}/velorin-package.XXXXXX")
trap 'rm -rf "$work_dir"' EXIT
build_dir=$work_dir/build
log=$work_dir/build.log

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() {
  echo "ok:   $*"
}

# The package commands of the documentation, in a folder of the check's own:
# the release preset, installed under /usr as Debian installs.
if ! (cd "$source_dir" && cmake --preset release -B "$build_dir" -DCMAKE_INSTALL_PREFIX=/usr) >"$log" 2>&1 ||
   ! cmake --build "$build_dir" >>"$log" 2>&1 ||
   ! (cd "$build_dir" && cpack -G DEB && cpack --config CPackSourceConfig.cmake) >>"$log" 2>&1; then
  cat "$log"
  echo "FAIL: the package could not be built"
  exit 1
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
architecture=$(dpkg --print-architecture)
package=$build_dir/velorin_${version}_${architecture}.deb
if [[ ! -f $package ]]; then
  ls "$build_dir"
  echo "FAIL: no package velorin_${version}_${architecture}.deb"
  exit 1
fi
pass "built $(basename "$package")"

# The contents: exactly the program, its manual page, the copyright file and
# the changelog, owned by root, with the usual modes, under /usr.
contents=$(dpkg-deb -c "$package")
files=$(awk '$1 !~ /^d/ {print $1, $2, $6}' <<<"$contents" | sort)
expected_files=$(printf '%s\n' \
  "-rw-r--r-- root/root ./usr/share/man/man1/velorin.1.gz" \
  "-rw-r--r-- root/root ./usr/share/doc/velorin/copyright" \
  "-rw-r--r-- root/root ./usr/share/doc/velorin/changelog.gz" \
  "-rwxr-xr-x root/root ./usr/bin/velorin" | sort)
if [[ $files == "$expected_files" ]]; then
  pass "contents: the program, its manual page, copyright and changelog.gz"
else
  fail "contents differ"
  diff <(echo "$expected_files") <(echo "$files") || true
fi
bad_dirs=$(awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root") {print}' <<<"$contents")
if [[ -z $bad_dirs ]]; then
  pass "folders are drwxr-xr-x root/root"
else
  fail "folders with other modes or owners:"
  echo "$bad_dirs"
fi

# The metadata.
field() {
  dpkg-deb -f "$package" "$1"
}
expect_field() {
  local name=$1 expected=$2 actual
  actual=$(field "$name")
  if [[ $actual == "$expected" ]]; then
    pass "$name: $actual"
  else
    fail "$name is '$actual', expected '$expected'"
  fi
}
expect_field Package velorin
expect_field Version "$version"
expect_field Architecture "$architecture"
expect_field Section misc
expect_field Priority optional

if [[ -z $(field Homepage) ]]; then
  pass "no Homepage field"
else
  fail "Homepage '$(field Homepage)' names a site the project does not have"
fi

maintainer=$(field Maintainer)
if [[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]]; then
  pass "Maintainer: $maintainer"
else
  fail "Maintainer '$maintainer' is not 'Name <address>'"
fi

description=$(field Description)
summary=$(head -n 1 <<<"$description")
long_lines=$(tail -n +2 <<<"$description")
if [[ -z $summary || ${#summary} -gt 80 || -z $long_lines ]]; then
  fail "Description needs a summary of at most 80 columns and a long text"
elif awk 'length($0) > 80 {long = 1} END {exit !long}' <<<"$long_lines"; then
  fail "Description has lines longer than 80 columns"
else
  pass "Description: $summary"
fi

# Every library the program needs must come with a dependency.
depends=$(field Depends)
# The package names of Depends, one a line, without versions.
depends_names=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*)//; s/^ *//; s/ *$//')
extract_dir=$work_dir/extract
dpkg-deb -x "$package" "$extract_dir"
needed_by() {
  objdump -p "$1" 2>/dev/null | awk '$1 == "NEEDED" {print $2}' || true
}
program_needs=$(needed_by "$extract_dir/usr/bin/velorin")
needed=$(sort -u <<<"$program_needs")
declare -A library_package=(
  [libc.so.6]=libc6 [libm.so.6]=libc6 [ld-linux-x86-64.so.2]=libc6 [libstdc++.so.6]=libstdc++6
  [libgcc_s.so.1]=libgcc-s1 [libncursesw.so.6]=libncursesw6 [libtinfo.so.6]=libtinfo6
  [libdate-tz.so.3]=libdate-tz3
)
# The zone database and the atlas library, read at run time without linking.
missing=()
for wanted in tzdata libgeonames0; do
  grep -Fxq "$wanted" <<<"$depends_names" || missing+=("$wanted, read at run time")
done
for library in $needed; do
  wanted=${library_package[$library]:-}
  if [[ -z $wanted ]]; then
    fail "the program needs $library, which this check does not know"
  elif ! grep -Fxq "$wanted" <<<"$depends_names"; then
    missing+=("$wanted for $library")
  fi
done
if ((${#missing[@]} == 0)); then
  pass "Depends: $depends"
else
  fail "Depends '$depends' lacks ${missing[*]}"
fi

# Linked as Debian links a C++ program: the system's shared C++ runtime and
# date/tz, so that their security fixes reach it; the atlas library is opened
# at the first place name, not linked.
loaded=$(ldd "$extract_dir/usr/bin/velorin" | awk '{print $1}')
runtime=()
for library in libstdc++.so.6 libgcc_s.so.1 libdate-tz.so.3; do
  grep -Fxq "$library" <<<"$loaded" || runtime+=("$library")
done
if ((${#runtime[@]} == 0)) && ! grep -q libgeonames <<<"$loaded"; then
  pass "ldd: the shared C++ runtime (libstdc++.so.6, libgcc_s.so.1) and date/tz (libdate-tz.so.3), no atlas"
else
  fail "ldd of the program lacks ${runtime[*]:-nothing} or lists the atlas: $(tr '\n' ' ' <<<"$loaded")"
fi

# The packaged program runs: without a terminal it says so in one line and
# ends with status 2; it tells its version.
program=$extract_dir/usr/bin/velorin
status=0
message=$("$program" </dev/null 2>&1 >/dev/null) || status=$?
if [[ $status -eq 2 && $message == velorin:* && $(wc -l <<<"$message") -eq 1 ]]; then
  pass "the program runs: $message"
else
  fail "the program without a terminal gave status $status and '$message'"
fi
status=0
version_line=$("$program" --version | head -n 1) || status=$?
if [[ $status -eq 0 && $version_line == "velorin $version" ]]; then
  pass "velorin --version: $version_line"
else
  fail "velorin --version gave status $status and '$version_line'"
fi

# Stripped as Debian strips: no symbols, no compiler notes.
if [[ $(file -b "$program") == *", stripped"* ]] && ! objdump -h "$program" | grep -q ' \.comment '; then
  pass "the program is stripped"
else
  fail "the program is not stripped: $(file -b "$program")"
fi

if command -v hardening-check >/dev/null; then
  # The five checks of Debian's build flags; stack-clash and control-flow
  # protection need a C library built with them, so they are only shown.
  hardening=$(hardening-check "$program" || true)
  weak=$(grep -E '^ (Position Independent Executable|Stack protected|Fortify Source functions|Read-only relocations|Immediate binding):' <<<"$hardening" |
         grep -v ': yes' || true)
  if [[ $(grep -cE ': yes' <<<"$hardening") -ge 5 && -z $weak ]]; then
    pass "hardening-check: PIE, stack protector, fortify, RELRO and immediate binding"
  else
    fail "hardening-check:"
    echo "$hardening"
  fi
else
  pass "hardening-check not found (devscripts), not checked"
fi

# The copyright file is machine-readable and carries the licence of LICENSE.
copyright=$extract_dir/usr/share/doc/velorin/copyright
notice=$(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE" | sed 's/^$/./; s/^/ /')
if [[ $(head -n 1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] &&
   grep -qx 'Copyright: [0-9]* *The Velorin developers' "$copyright" &&
   grep -qx 'License: Expat' "$copyright" &&
   [[ $(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2) == "$notice" ]]; then
  pass "copyright: the MIT (Expat) licence of The Velorin developers"
else
  fail "the copyright file does not carry LICENSE:"
  cat "$copyright"
fi
# Its header names the terms of what the program holds or uses of others' work.
others=$(sed -n '/^Comment:/,/^$/p' "$copyright" | sed '$d')
expected_others=$(cat <<'EOF_OTHERS'
Comment: The program holds or uses the work of others:
 .
 For the names of zones and places:
 .
 Code of the date/tz headers, compiled into the program, and its library
 (package libdate-tz3), which the program links: Copyright 2015 Howard
 Hinnant and others, under the Expat licence, whose notice is the one
 below.
 .
 The time-zone database (package tzdata): in the public domain.
 .
 The atlas library (package libgeonames0), loaded only when a place name is
 looked up and not part of this package: Copyright 2015 Canonical Ltd.,
 2022 UBports Foundation, under the GNU General Public License version 3
 (GPL-3, /usr/share/common-licenses/GPL-3). Its places come from GeoNames
 (geonames.org) under the Creative Commons Attribution 4.0 International
 licence (CC-BY-4.0, https://creativecommons.org/licenses/by/4.0/).
EOF_OTHERS
)
if [[ $others == "$expected_others" ]]; then
  pass "copyright: the terms of date/tz (Expat), tzdata, the atlas (GPL-3) and its data (CC-BY-4.0)"
else
  fail "the copyright file's header does not name the others' terms:"
  diff <(echo "$expected_others") <(echo "$others") || true
fi

# The changelog is Debian's, its newest entry is this version.
changelog=$extract_dir/usr/share/doc/velorin/changelog.gz
if ! gzip -t "$changelog" 2>/dev/null; then
  fail "changelog.gz is not gzip data"
elif ! newest=$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version 2>&1); then
  fail "changelog.gz is not a Debian changelog: $newest"
elif [[ $newest != "$version" ]]; then
  fail "the newest changelog entry is $newest, the package $version"
else
  pass "changelog.gz: newest entry $newest"
fi

# The manual page is doc/velorin.1 with the date and version in its title
# line, and renders without a warning, in every locale.
man_page=$extract_dir/usr/share/man/man1/velorin.1.gz
title_pattern="^\\.TH VELORIN 1 [0-9]{4}-[0-9]{2}-[0-9]{2} \"Velorin ${version//./\\.}\" \"User Commands\"\$"
if [[ ! -f $man_page ]]; then
  fail "no velorin.1.gz in the package"
elif ! gzip -t "$man_page" 2>/dev/null; then
  fail "velorin.1.gz is not gzip data"
elif ! [[ $(zcat "$man_page" | head -n 1) =~ $title_pattern ]]; then
  fail "the title line '$(zcat "$man_page" | head -n 1)' lacks the date or version $version"
elif ! cmp -s <(zcat "$man_page" | tail -n +2) <(tail -n +2 "$source_dir/doc/velorin.1"); then
  fail "velorin.1.gz differs from doc/velorin.1 beyond its title line"
else
  pass "velorin.1.gz: $(zcat "$man_page" | head -n 1)"
fi
# ASCII only, in the source and through its escapes, so that no formatter or
# locale shows a "?" or "<?>" for a character it cannot draw.
if non_ascii=$(LC_ALL=C grep -n -e '[^ -~]' -e '\\\[u[0-9A-Fa-f]' "$source_dir/doc/velorin.1"); then
  fail "doc/velorin.1 holds characters beyond ASCII: $non_ascii"
else
  pass "doc/velorin.1 is ASCII"
fi
if command -v mandoc >/dev/null; then
  shown=$(zcat "$man_page" | LC_ALL=C mandoc -Tascii 2>/dev/null | grep -o '<?>' | head -n 1 || true)
  if [[ -z $shown ]]; then
    pass "mandoc -Tascii draws every character"
  else
    fail "mandoc -Tascii shows a character it cannot draw as <?>"
  fi
fi
if command -v groff >/dev/null; then
  warnings=$(for device in utf8 latin1 ascii; do zcat "$man_page" | groff -man -T$device -ww -z 2>&1; done)
  # A glyph that the C locale's device lacks shows as its name, such as
  # "<degree>", when the manual viewer adds its stand-ins.
  stand_ins=$(zcat "$man_page" | groff -man -mtty-char -Tascii 2>/dev/null | sed 's/.\x08//g' | grep -o '<[a-z][a-z0-9-]*>' | sort -u || true)
  if [[ -z $warnings && -z $stand_ins ]]; then
    pass "groff renders the manual page without warnings, in UTF-8, Latin-1 and ASCII"
  else
    fail "groff: ${warnings}${stand_ins:+ glyphs shown by name in ASCII: $stand_ins}"
  fi
else
  pass "groff not found, the manual page not rendered"
fi
if command -v mandoc >/dev/null; then
  lint=$(zcat "$man_page" | mandoc -Tlint 2>&1 || true)
  if [[ -z $lint ]]; then
    pass "mandoc -Tlint: clean"
  else
    fail "mandoc -Tlint:"
    echo "$lint"
  fi
else
  pass "mandoc not found, the manual page not linted"
fi

if command -v lintian >/dev/null; then
  # Any tag fails, down to the informational and pedantic ones.
  tags=$(lintian --info --pedantic --tag-display-limit 0 "$package" 2>/dev/null || true)
  if [[ -n $tags ]]; then
    fail "lintian:"
    echo "$tags"
  else
    pass "lintian --info --pedantic: no tag"
  fi
else
  pass "lintian not found, the package not linted"
fi

# The source tarball: the tree at its top, without build folders or
# version control.
tarball=$build_dir/velorin-${version}-Source.tar.gz
top=velorin-${version}-Source
if [[ ! -f $tarball ]]; then
  fail "no source tarball $(basename "$tarball")"
else
  entries=$(tar -tzf "$tarball")
  strays=$(grep -vE "^$top/" <<<"$entries" || true)
  unwanted=$(grep -E "^$top/(build[^/]*|out|usr|\\.git)(/|$)|/__pycache__/" <<<"$entries" || true)
  missing=()
  for path in CMakeLists.txt CMakePresets.json LICENSE README.md doc/velorin.1 doc/changelog src/main.cpp; do
    grep -qx "$top/$path" <<<"$entries" || missing+=("$path")
  done
  if [[ -z $strays && -z $unwanted && ${#missing[@]} -eq 0 ]]; then
    pass "source tarball: the tree under $top/, $(wc -l <<<"$entries") entries"
  else
    fail "source tarball: outside $top/: ${strays:-none}; build or version control: ${unwanted:-none}; missing: ${missing[*]:-none}"
  fi
fi

if ((failures > 0)); then
  echo "check_package: $failures check(s) failed"
  exit 1
fi
echo "check_package: all checks passed"
