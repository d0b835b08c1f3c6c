#!/usr/bin/env bash
# Fails when a program or shared library built in the build tree carries an empty or relative
# entry in its RUNPATH or RPATH. The loader reads an empty entry as the current folder and a
# relative one as relative to it, so such a program would load libraries planted in whatever
# folder it is started from. Entries that begin with $ORIGIN are relative to the file itself
# and fine.
# Usage: check_runpath.sh <build dir>
set -euo pipefail
build="$1"
checked=0
bad=0
while IFS= read -r -d '' file; do
  # ELF files only: the first four bytes are 0x7f "ELF".
  [[ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" == '177ELF' ]] || continue
  checked=$((checked + 1))
  while IFS= read -r line; do
    [[ "$line" == *"(RUNPATH)"* || "$line" == *"(RPATH)"* ]] || continue
    paths="${line#*[}"
    paths="${paths%]*}"
    if [[ -z "$paths" || "$paths" == :* || "$paths" == *: || "$paths" == *::* ]]; then
      echo "$file: empty entry in [$paths]"
      bad=1
    fi
    IFS=: read -r -a entries <<< "$paths"
    for entry in "${entries[@]}"; do
      if [[ -n "$entry" && "$entry" != /* && "$entry" != '$ORIGIN'* && "$entry" != '${ORIGIN}'* ]]; then
        echo "$file: relative entry \"$entry\" in [$paths]"
        bad=1
      fi
    done
  done < <(readelf -d "$file" 2> /dev/null || true)
done < <(find "$build" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) \
  -not -path '*/CMakeFiles/*' -print0)
if ((checked == 0)); then
  echo "no program or library found under $build" >&2
  exit 1
fi
echo "$checked ELF files checked"
exit "$bad"
