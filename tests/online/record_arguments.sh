#!/bin/sh
# Stands in for the updater "AutoUpdate.exe" beside the tests. Writes the GLIBC_TUNABLES it was
# started with ("set:" and the value, or "unset") to the file $BRV_UPDATER_RECORD.tunables, then
# its argument count and arguments, one per line, to the file $BRV_UPDATER_RECORD; each file
# complete or not at all, the arguments last.
if [ "${GLIBC_TUNABLES+set}" = set ]; then tunables="set:$GLIBC_TUNABLES"; else tunables=unset; fi
printf '%s\n' "$tunables" > "$BRV_UPDATER_RECORD.tunables.part" &&
    mv "$BRV_UPDATER_RECORD.tunables.part" "$BRV_UPDATER_RECORD.tunables" &&
    printf '%s\n' "$#" "$@" > "$BRV_UPDATER_RECORD.part" &&
    mv "$BRV_UPDATER_RECORD.part" "$BRV_UPDATER_RECORD"
