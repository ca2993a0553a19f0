#!/usr/bin/env bash
# The manual pages as man shows them: every English page has its Polish
# translation and every translation its English page; each page renders
# without a warning of groff (lintian reports those as errors of the
# package); and a translation names the same options, with as many sections
# and items, as its English page, so one of them changing alone shows.
#   man_pages.sh SOURCE_DIR
set -euo pipefail
shopt -s nullglob

man_dir=$1/packaging/man
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
command -v man >/dev/null || { echo "FAIL: man is missing (scripts/install-deps.sh installs man-db)" >&2; exit 1; }

# What a page is made of, to compare a translation with its English page:
# the title line's name and section, the options, the count of sections
# and of items.
options() { grep -oE '\\-\\-[a-z]+(\\-[a-z]+)*' "$1" | sort -u; }
shape() {
    awk '/^\.TH/ {print $2, $3} /^\.SH/ {sh++} /^\.(TP|TQ)/ {tp++}
         END {print sh " sections, " tp " items"}' "$1"
}

pages=0
for english in "$man_dir"/*.1; do
    page=$(basename "$english")
    polish=$man_dir/pl/$page
    pages=$((pages + 1))
    [ -f "$polish" ] || { fail "$page has no Polish page (pl/$page)"; continue; }
    diff <(options "$english") <(options "$polish") >/dev/null ||
        fail "pl/$page names other options than $page: $(diff <(options "$english") <(options "$polish") | grep '^[<>]' | tr '\n' ' ')"
    [ "$(shape "$english")" = "$(shape "$polish")" ] ||
        fail "pl/$page ($(shape "$polish" | tr '\n' ' ')) differs from $page ($(shape "$english" | tr '\n' ' '))"
done
[ "$pages" -gt 0 ] || fail "no manual pages in $man_dir"
for polish in "$man_dir"/pl/*.1; do
    [ -f "$man_dir/$(basename "$polish")" ] || fail "pl/$(basename "$polish") has no English page"
    iconv -f UTF-8 -t UTF-8 "$polish" >/dev/null 2>&1 || fail "pl/$(basename "$polish") is not UTF-8"
done

# As lintian renders them: every warning of groff counts.
for file in "$man_dir"/*.1 "$man_dir"/pl/*.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null) ||
        fail "$file does not render"
    [ -z "$warnings" ] || fail "$file: $warnings"
done
[ "$status" -eq 0 ] && echo "PASS: $pages pages in English and Polish"
exit "$status"
