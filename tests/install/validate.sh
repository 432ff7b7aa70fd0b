#!/usr/bin/env bash
# validate.sh desktop|metainfo|manpage DATA_FOLDER [VERSION]
# Runs the validator of one of the desktop files; exit 77 when the validator is not installed,
# but under CI (CI=true) a missing validator is a failure: there nothing may be skipped unseen.
set -euo pipefail
what=$1
data=$2
version=${3:-}
id=jp.rokutama.Rokutama
type=application/x-rokutama-data

need() {
  command -v "$1" >/dev/null && return
  echo "$1 is not installed (scripts/setup.sh test installs it)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
}

case $what in
desktop)
  need desktop-file-validate
  out=$(desktop-file-validate "$data/$id.desktop" 2>&1) || { echo "$out"; exit 1; }
  # desktop-file-validate exits 0 on hints and some warnings: nothing at all may be said.
  [ -z "$out" ] || { echo "$out"; exit 1; }
  grep -qx "StartupWMClass=rokutama" "$data/$id.desktop" ||
    { echo "the entry's StartupWMClass is not rokutama (the main window's WM_CLASS)"; exit 1; }
  grep -qx "MimeType=$type;" "$data/$id.desktop" || { echo "the entry does not name $type"; exit 1; }
  grep -q "<mime-type type=\"$type\">" "$data/rokutama-mime.xml" ||
    { echo "the MIME entry does not define $type"; exit 1; }
  ;;
metainfo)
  need appstreamcli
  # Pedantic, and offline: the checks of remote addresses are left out. Every issue fails but
  # these, which are known and kept:
  # - the ID has capitals: the launcher's file name, the MIME association and the name the
  #   program gives the desktop are this ID;
  # - the summary and description do not begin with a capital: Japanese has none;
  # - <developer> is unknown to AppStream before 1.0 (<developer_name> is given as well).
  known='cid-contains-uppercase-letter|summary-first-word-not-capitalized|description-first-word-not-capitalized|unknown-tag developer'
  out=$(appstreamcli validate --pedantic --no-net "$data/$id.metainfo.xml" 2>&1) ||
    { echo "$out"; exit 1; }
  unexpected=$(grep -E '^[EWIP]: ' <<<"$out" | grep -vE ": ($known)( |\$)" || true)
  [ -z "$unexpected" ] || { echo "$out"; exit 1; }
  for tag in '<url type="homepage">' '<developer id=' '<content_rating type="oars-1.1"' \
    "<release version=\"$version\" date=\""; do
    grep -qF "$tag" "$data/$id.metainfo.xml" || { echo "the metainfo lacks $tag"; exit 1; }
  done
  # A screenshot would be an address on the net; the package ships none, so none is named.
  ! grep -q '<screenshot' "$data/$id.metainfo.xml" || { echo "the metainfo names a screenshot"; exit 1; }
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
  page=$data/man/rokutama.1
  for section in 名前 書式 説明 オプション "CSV のエクスポートとインポート" キー操作 ファイル 環境変数 \
    関連項目; do
    grep -qx "\.SH $section" "$page" || { echo "no section $section"; exit 1; }
  done
  # The files the program keeps, and what it opens without a file (the one saved last).
  for text in parafile .ロクタマ-backup rokutama/recovery/ '.bak' rokutama.conf 最後に保存したデータファイル; do
    grep -qF -- "$text" "$page" || { echo "the manual page does not name $text"; exit 1; }
  done
  # Every environment variable the program reads itself.
  for var in $(grep -rhoE 'q(Environment|get)[A-Za-z]*\("[A-Z_]+"\)|getenv\("[A-Z_]+"\)' "$data/../src" |
    grep -oE '"[A-Z_]+"' | tr -d '"' | sort -u); do
    grep -qE "(^|[^A-Z_])$var([^A-Z_]|$)" "$page" || { echo "the manual page does not name \$$var"; exit 1; }
  done
  ;;
*)
  echo "usage: validate.sh desktop|metainfo|manpage DATA_FOLDER" >&2
  exit 2
  ;;
esac
echo "$what: valid"
