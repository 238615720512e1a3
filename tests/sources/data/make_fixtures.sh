#!/usr/bin/env bash
# Remakes the Office fixtures from their flat OpenDocument sources (kept beside them).
set -euo pipefail
cd "$(dirname "$0")"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
office=(/usr/lib/libreoffice/program/soffice "-env:UserInstallation=file://$profile" --headless)
LC_ALL=C.UTF-8 "${office[@]}" --convert-to xlsx book.fods failing.fods blank.fods form.fods big.fods --outdir .
# protected.xls is protected.fods with its structure protected by the password
# "secret", set through the office's API (XProtectable::protect on the loaded
# document, then storeToURL with the filter "MS Excel 97"): a protection key in the
# flat source reaches no converted format with its password, and this office reads
# no structure protection from .xlsx.
LC_ALL=C.UTF-8 "${office[@]}" --convert-to docx report.fodt linked.fodt --outdir .
LC_ALL=C.UTF-8 "${office[@]}" --convert-to pptx slides.fodp --outdir .
