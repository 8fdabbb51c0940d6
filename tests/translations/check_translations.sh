#!/bin/sh
# Runs lupdate over the windows' sources into a copy of every translation source and fails when
# one then holds an entry without its translation (a new or changed text) or an entry whose text
# the windows no longer have.
set -eu
lupdate="$1"
root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$root"/resources/translations/*.ts; do
    copy="$work/$(basename "$ts")"
    cp "$ts" "$copy"
    (cd "$root" && "$lupdate" ui app resources/layouts -extensions cpp,h,ui -locations none \
        -source-language zh_CN -silent -ts "$copy")
    if grep -n -B3 -E 'type="(unfinished|vanished|obsolete)"' "$copy"; then
        echo "$(basename "$ts"): entries above are untranslated or stale; run scripts/update-translations and translate them" >&2
        status=1
    fi
done
exit $status
