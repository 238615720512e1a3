#!/usr/bin/env bash
# Remakes the Office fixtures from their flat OpenDocument sources (kept beside them).
set -euo pipefail
cd "$(dirname "$0")"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
office=(/usr/lib/libreoffice/program/soffice "-env:UserInstallation=file://$profile" --headless)
LC_ALL=C.UTF-8 "${office[@]}" --convert-to xlsx book.fods failing.fods blank.fods form.fods big.fods --outdir .
# The structure password ("secret") survives only in the older format.
LC_ALL=C.UTF-8 "${office[@]}" --convert-to xls protected.fods --outdir .
LC_ALL=C.UTF-8 "${office[@]}" --convert-to docx report.fodt linked.fodt --outdir .
LC_ALL=C.UTF-8 "${office[@]}" --convert-to pptx slides.fodp --outdir .
