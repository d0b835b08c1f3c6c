#!/usr/bin/env bash
# Fails when a source file includes a project header from a folder its layer may not reach,
# when code outside app/cli/ and app/window/ includes Qt, when the two front ends include each
# other, or when the window reaches below the runner (checks/, snmpclient/).
# Usage: check_includes.sh <project root>
set -euo pipefail
root="$1"

declare -A allowed=(
  [wrapper]=""
  [values]=""
  [snmpconst]="values"
  [framework]="values"
  [snmpclient]="wrapper framework snmpconst values"
  [oidlib]="framework snmpclient snmpconst values"
  [checks]="framework snmpclient oidlib snmpconst values"
  [app]="checks oidlib snmpclient framework snmpconst values wrapper"
)
layers="${!allowed[*]}"
bad=0
for layer in $layers; do
  [[ -d "$root/$layer" ]] || continue
  while IFS= read -r -d '' file; do
    while IFS= read -r line; do
      inc="${line#*\"}"; inc="${inc%%\"*}"
      target="${inc%%/*}"
      [[ "$inc" == */* ]] || continue
      [[ " $layers " == *" $target "* ]] || continue
      [[ "$target" == "$layer" ]] && continue
      if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
        echo "layering: ${file#"$root/"} includes \"$inc\" ($layer may not include $target)"
        bad=1
      fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
    relative="${file#"$root/"}"
    if [[ "$relative" != app/cli/* && "$relative" != app/window/* ]] &&
       grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file"; then
      echo "layering: $relative includes Qt outside app/cli/ and app/window/"; bad=1
    fi
    front_end_rule() {  # $1 folder, $2 forbidden include prefix
      if [[ "$relative" == "$1"/* ]] &&
         grep -qE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$2" "$file"; then
        echo "layering: $relative includes $2 ($1 may not)"; bad=1
      fi
    }
    front_end_rule app/cli app/window/
    front_end_rule app/window app/cli/
    front_end_rule app/window checks/
    front_end_rule app/window snmpclient/
  done < <(find "$root/$layer" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0)
done
if ((bad == 0)); then echo "layering: all includes go down"; fi
exit "$bad"
