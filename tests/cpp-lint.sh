#!/usr/bin/env bash
# The CTest gates `clangtidy` and `clazy`: one linter over every C++ file of src/ that the build
# compiles, as the build compiles it (compile_commands.json; the moc and resource files the build
# writes live in the build tree and stay out), several files at a time. Any finding fails and is
# printed with its file; a linter that is not installed skips the test (exit 77).
#
#   cpp-lint.sh clang-tidy|clazy <program> <source dir> <build dir> <jobs>
#
# clang-tidy takes its checks from the .clang-tidy at the root; clazy's are below.
set -euo pipefail

tool=$1 program=$2 source=$3 build=$4 jobs=$5

if [[ -z "$program" || ! -x "$program" ]]; then
  echo "cpp-lint.sh: $tool is not installed (scripts/setup installs it): skipped"
  exit 77
fi
database=$build/compile_commands.json
if [[ ! -f "$database" ]]; then
  echo "cpp-lint.sh: $database is missing (CMAKE_EXPORT_COMPILE_COMMANDS)" >&2
  exit 1
fi

case $tool in
clang-tidy)
  command=("$program" -p "$build" --quiet)
  ;;
clazy)
  # Levels 0 and 1 are the checks that find faults (a detaching loop, a connect to a non-signal, a
  # temporary's data kept); non-pod-global-static only counts start-up work.
  command=("$program" -p "$build" --checks=level0,level1,no-non-pod-global-static
    "--header-filter=^$source/src/(app|core|features|ui)/" --ignore-dirs=_autogen --extra-arg=-Werror)
  ;;
*)
  echo "cpp-lint.sh: unknown tool $tool" >&2
  exit 2
  ;;
esac

# CMake writes one "file" line per entry; a path with a quote or a backslash would be escaped there,
# and ours have neither.
files=()
while IFS= read -r file; do
  [[ "$file" == "$source/src/"* ]] && files+=("$file")
done < <(sed -n 's/^  "file": "\(.*\)",\{0,1\}$/\1/p' "$database")
if [[ ${#files[@]} -eq 0 ]]; then
  echo "cpp-lint.sh: no file of $source/src in $database" >&2
  exit 1
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export logs
# Each file's output goes to its own log, named after it, so that parallel runs do not mix lines;
# a file whose run fails leaves its log in failed/. xargs puts the file after the command.
printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 1 bash -c '
  log=$logs/$(echo "${@: -1}" | tr / _).log
  if ! "$@" > "$log" 2>&1; then mkdir -p "$logs/failed" && mv "$log" "$logs/failed/"; fi
' lint "${command[@]}"

if compgen -G "$logs/failed/*.log" > /dev/null; then
  # The count lines ("12345 warnings generated.") are about system headers, which nobody reads.
  cat "$logs"/failed/*.log | grep -v ' warnings\{0,1\} generated\.$' || true
  echo "cpp-lint.sh: $tool: $(ls "$logs/failed" | wc -l) of ${#files[@]} files with findings"
  exit 1
fi
echo "cpp-lint.sh: $tool: ${#files[@]} files, no finding"
