#!/usr/bin/env bash
# Builds the Debian package of Velorin in a temporary folder and checks what it
# holds and what it says about itself, without installing it.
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

generator=()
if command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
if ! cmake -S "$source_dir" -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
       -DVELORIN_BUILD_TESTS=OFF >"$log" 2>&1 ||
   ! cmake --build "$build_dir" --parallel >>"$log" 2>&1 ||
   ! (cd "$build_dir" && cpack -G DEB) >>"$log" 2>&1; then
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

# The contents: exactly the program and its manual page, owned by root, with
# the usual modes, under /usr.
contents=$(dpkg-deb -c "$package")
files=$(awk '$1 !~ /^d/ {print $1, $2, $6}' <<<"$contents" | sort)
expected_files=$(printf '%s\n' \
  "-rw-r--r-- root/root ./usr/share/man/man1/velorin.1.gz" \
  "-rwxr-xr-x root/root ./usr/bin/velorin" | sort)
if [[ $files == "$expected_files" ]]; then
  pass "contents: /usr/bin/velorin and /usr/share/man/man1/velorin.1.gz"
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
needed=$(objdump -p "$extract_dir/usr/bin/velorin" 2>/dev/null | awk '$1 == "NEEDED" {print $2}' || true)
declare -A library_package=(
  [libc.so.6]=libc6 [libm.so.6]=libc6 [libstdc++.so.6]=libstdc++6 [libgcc_s.so.1]=libgcc-s1
  [libncursesw.so.6]=libncursesw6 [libtinfo.so.6]=libtinfo6
)
missing=()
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

# The packaged program runs: without a terminal it says so in one line and
# ends with status 2.
status=0
message=$("$extract_dir/usr/bin/velorin" </dev/null 2>&1 >/dev/null) || status=$?
if [[ $status -eq 2 && $message == velorin:* && $(wc -l <<<"$message") -eq 1 ]]; then
  pass "the program runs: $message"
else
  fail "the program without a terminal gave status $status and '$message'"
fi

# The manual page is gzip data that renders without a warning.
man_page=$extract_dir/usr/share/man/man1/velorin.1.gz
if [[ ! -f $man_page ]]; then
  fail "no velorin.1.gz in the package"
elif ! gzip -t "$man_page" 2>/dev/null; then
  fail "velorin.1.gz is not gzip data"
elif ! zcat "$man_page" | cmp -s - "$source_dir/doc/velorin.1"; then
  fail "velorin.1.gz differs from doc/velorin.1"
elif command -v groff >/dev/null; then
  warnings=$(zcat "$man_page" | groff -man -Tutf8 -ww -z 2>&1)
  if [[ -z $warnings ]]; then
    pass "the manual page renders without warnings"
  else
    fail "groff warns about the manual page:"
    echo "$warnings"
  fi
else
  pass "velorin.1.gz is doc/velorin.1 (groff not found, not rendered)"
fi

if ((failures > 0)); then
  echo "check_package: $failures check(s) failed"
  exit 1
fi
echo "check_package: all checks passed"
