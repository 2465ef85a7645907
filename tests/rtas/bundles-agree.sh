#!/bin/sh
# The README's comparison: the rhythm rendered through the RTAS bundle (rtas_host render) and
# through the VST 2 plug-in (rdx-render), subtracted with sox, peak within 2^-16 and one 24-bit
# step; and one kick through the RTAS bundle sounds. Both read the installed data folder: without
# one the test is skipped (status 77). rtas_host's pre-roll waits for the kit; rdx-render's plug-in
# path gets a longer one than its default, for a loaded machine.
#   bundles-agree.sh RDX_RENDER RTAS_HOST BUNDLE SOX FOLDER
set -eu
rdx_render=$1 rtas_host=$2 bundle=$3 sox=$4 folder=$5
data="/Library/Application Support/BrennicAudio/BrennicRitmovaDrum"
if [ -r "$data/rdx.ini" ]; then
  named=$(sed -n 's/^[[:space:]]*DataFolder[[:space:]]*=[[:space:]]*//p' "$data/rdx.ini" | tail -n 1)
  [ -n "$named" ] && data=$named
fi
[ -r "$data/data/SetupData.xml" ] || { echo "no data folder installed at $data"; exit 77; }
mkdir -p "$folder"
rhythm="--rhythm Maksum --variation 3 --kit 6 --bpm 120 --bars 8 --humanize 0 --quiet"
"$rtas_host" --bundle "$bundle" render --note 36 --frames 96000 --quiet --out "$folder/kick.wav"
kick=$("$sox" "$folder/kick.wav" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')
echo "kick through the RTAS bundle: maximum amplitude $kick"
"$rtas_host" --bundle "$bundle" render $rhythm --out "$folder/rtas.wav"
"$rdx_render" $rhythm --preroll-seconds 10 --out "$folder/vst.wav"
difference=$("$sox" -m -v 1 "$folder/vst.wav" -v -1 "$folder/rtas.wav" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')
echo "vst.wav - rtas.wav: maximum amplitude $difference"
awk -v kick="$kick" -v d="$difference" 'BEGIN {
  bound = 2^-16 + 2^-23
  if (!(kick > 0)) { print "the kick is silent"; exit 1 }
  if (d == "" || d > bound) { printf "the difference %s passes %.9f\n", d, bound; exit 1 }
  printf "within %.9f\n", bound }'
