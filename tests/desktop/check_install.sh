#!/bin/sh
# Checks what an installation puts where. "tree" installs the build under a temporary root with
# cmake --install; "package" makes the Debian package with CPack, reads its file list with
# dpkg-deb -c and unpacks it. Either way: exactly the expected files, commands on the PATH that
# reach the programs in their own folder with the image library's policy beside them, and an
# installed brvcompress that compresses a picture.
# Usage: check_install.sh tree|package BUILD_DIR SOURCE_DIR EXPECTED_FILES PROGRAM_DIR
# $CMAKE and $CPACK name the tools when they are not on the PATH.
set -eu
cmake="${CMAKE:-cmake}" cpack="${CPACK:-cpack}"
mode="$1" build="$2" source="$3" expected="$4" program_dir="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"

case "$mode" in
tree)
    DESTDIR="$root" "$cmake" --install "$build" --prefix /usr >/dev/null
    (cd "$root" && find . ! -type d | sed 's|^\./||' | sort) >"$work/listed"
    ;;
package)
    "$cpack" --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
    set -- "$work/package"/*.deb
    [ -f "$1" ] || { echo "no package made" >&2; exit 1; }
    dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort >"$work/listed"
    depends="$(dpkg-deb -f "$1" Depends)"
    for library in libqt6widgets6 libmagick++-6.q16 libimagequant0 libcurl4; do
        case "$depends" in
        *"$library"*) ;;
        *) echo "Depends lacks $library: $depends" >&2; exit 1 ;;
        esac
    done
    dpkg-deb -x "$1" "$root"
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

sort "$expected" >"$work/expected"
if ! diff -u "$work/expected" "$work/listed"; then
    echo "the installed files differ from the expected ones (- expected, + installed)" >&2
    exit 1
fi

for program in BrvPicCompressor brvcompress; do
    link="$root/usr/bin/$program"
    [ -L "$link" ] || { echo "usr/bin/$program is not a link" >&2; exit 1; }
    if [ "$(realpath "$link")" != "$(realpath "$root/usr/$program_dir/$program")" ]; then
        echo "usr/bin/$program leads to $(realpath "$link")" >&2
        exit 1
    fi
done
cmp "$source/resources/magick/policy.xml" "$root/usr/$program_dir/magick/policy.xml"

# Through the link, as a user runs it: the image library looks for its configuration, the policy
# among it, in the magick folder beside the real program.
cp "$source/resources/guide/list.png" "$work/picture.png"
MAGICK_DEBUG=configure "$root/usr/bin/brvcompress" --estimate "$work/picture.png" \
    >"$work/out" 2>"$work/log"
grep -q "picture.png" "$work/out"
if ! grep -q "configure file: \"$(realpath "$root/usr/$program_dir")/magick/" "$work/log"; then
    echo "the installed brvcompress does not look for its configuration beside itself" >&2
    exit 1
fi
