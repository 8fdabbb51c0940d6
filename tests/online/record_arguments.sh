#!/bin/sh
# Installed as "AutoUpdate.exe" beside the online tests: writes its argument count and arguments,
# one per line, to the file $BRV_UPDATER_RECORD, complete or not at all.
printf '%s\n' "$#" "$@" > "$BRV_UPDATER_RECORD.part" && mv "$BRV_UPDATER_RECORD.part" "$BRV_UPDATER_RECORD"
