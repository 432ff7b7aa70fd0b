#!/usr/bin/env bash
# validate.sh desktop|metainfo|manpage DATA_FOLDER
# Runs the validator of one of the desktop files; exit 77 when the validator is not installed.
set -euo pipefail
what=$1
data=$2
id=jp.rokutama.Rokutama
type=application/x-rokutama-data

need() {
  command -v "$1" >/dev/null || { echo "$1 is not installed"; exit 77; }
}

case $what in
desktop)
  need desktop-file-validate
  out=$(desktop-file-validate "$data/$id.desktop" 2>&1) || { echo "$out"; exit 1; }
  # desktop-file-validate exits 0 on hints and some warnings: nothing at all may be said.
  [ -z "$out" ] || { echo "$out"; exit 1; }
  grep -qx "MimeType=$type;" "$data/$id.desktop" || { echo "the entry does not name $type"; exit 1; }
  grep -q "<mime-type type=\"$type\">" "$data/rokutama-mime.xml" ||
    { echo "the MIME entry does not define $type"; exit 1; }
  ;;
metainfo)
  need appstreamcli
  appstreamcli validate --no-net "$data/$id.metainfo.xml"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$data/$id.metainfo.xml" ||
    { echo "the metainfo does not launch $id.desktop"; exit 1; }
  grep -q "<mediatype>$type</mediatype>" "$data/$id.metainfo.xml" ||
    { echo "the metainfo does not name $type"; exit 1; }
  ;;
manpage)
  need man
  # groff's warnings (a line it cannot break, a bad request) go to the error output.
  warnings=$(man --warnings -E UTF-8 -l -Tutf8 "$data/man/rokutama.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; exit 1; }
  for section in 名前 書式 説明 オプション ファイル; do
    grep -qx "\.SH $section" "$data/man/rokutama.1" || { echo "no section $section"; exit 1; }
  done
  ;;
*)
  echo "usage: validate.sh desktop|metainfo|manpage DATA_FOLDER" >&2
  exit 2
  ;;
esac
echo "$what: valid"
