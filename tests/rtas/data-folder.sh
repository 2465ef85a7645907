# Sourced by the RTAS scripts that run rtas_host on the installed data folder: sets data to the
# folder the plug-in reads (the default one, or what its "rdx.ini" names with "DataFolder") and
# ends the script as skipped (status 77) when no data folder is installed, except under CI,
# where it fails.
data="/Library/Application Support/BrennicAudio/BrennicRitmovaDrum"
if [ -r "$data/rdx.ini" ]; then
  named=$(sed -n 's/^[[:space:]]*DataFolder[[:space:]]*=[[:space:]]*//p' "$data/rdx.ini" | tail -n 1)
  [ -n "$named" ] && data=$named
fi
if [ ! -r "$data/data/SetupData.xml" ]; then
  echo "no data folder installed at $data"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
