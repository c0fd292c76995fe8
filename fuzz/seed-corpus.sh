#!/usr/bin/env bash
# seed-corpus.sh DATA_TREE TESTDATA OUT [HOSTILE]: one seed folder per fuzz target under OUT,
# made from the show's generated data tree and the real files other programs wrote, and the
# hand-made hostile inputs the program HOSTILE (vellatrox-hostile-seeds) writes. Targets that read
# the caller's arguments from leading bytes (see FuzzTargets.h) get those bytes in front.
set -euo pipefail
data=$1 testdata=$2 out=$3 hostile=${4:-}
mkdir -p "$out"/{pcx,jpeg,lwo,lws,timescript,syncscript,module}

# Little-endian u16 as a printf escape string.
u16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }

# PCX: the caller asks for the size the header gives; target 512 x 256 without resampling,
# and a copy resampled into the smallest target.
while IFS= read -r -d '' f; do
    read -r x0 y0 x1 y1 < <(od -An -tu2 -j4 -N8 "$f")
    w=$((x1 - x0 + 1)) h=$((y1 - y0 + 1)) base=$(basename "$f" .pcx)
    { printf "$(u16 $w)$(u16 $h)"'\x00\x00'; cat "$f"; } > "$out/pcx/$base"
    { printf "$(u16 $w)$(u16 $h)"'\x03\x01'; cat "$f"; } > "$out/pcx/$base-small"
done < <(find "$data" "$testdata" -iname '*.pcx' -print0)

# JPEG: into the 512 x 256 target and into a target smaller than the picture.
while IFS= read -r -d '' f; do
    base=$(basename "$f" .jpg)
    { printf '\x00'; cat "$f"; } > "$out/jpeg/$base"
    { printf '\x02'; cat "$f"; } > "$out/jpeg/$base-small"
done < <(find "$data" "$testdata" -iname '*.jpg' -print0)

copy() {  # copy TARGET PATTERN...: the matching files as they are
    local target=$1; shift
    for pattern in "$@"; do
        find "$data" "$testdata" -iname "$pattern" -exec cp -t "$out/$target" {} +
    done
}
copy lwo '*.lwo'
copy lws '*.lws'
copy timescript '*.tsc'
copy syncscript '*.snc'
copy module '*.xm'
[ -z "$hostile" ] || "$hostile" "$out"
