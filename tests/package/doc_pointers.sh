#!/usr/bin/env bash
# Where the program and the documents send a reader, there is something to
# read:
# - every installed document named by the manual pages, by the program's
#   sources and messages or by the translations (/usr/share/doc/waga/NAME)
#   is installed there by the package, as a copy of docs/NAME or NAME of the
#   source tree (the tests of a message that names a section read that copy);
# - every relative link and picture of README.md and docs/*.md leads to a
#   file, every link to a section (#...) to a heading of its file, and every
#   `see "Title"` of a document to a section of that document.
#   doc_pointers.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

source_dir=$1
build_dir=$2
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

# What the package puts under /usr/share/doc/waga, installed alone.
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --component manual --prefix "$prefix" >/dev/null ||
    { echo "FAIL: cannot install the component manual from $build_dir" >&2; exit 1; }
installed=$prefix/share/doc/waga

# The translations are Windows-1250: -a reads them, the names are ASCII.
names=$(grep -a -rhoE '/usr/share/doc/waga/[A-Za-z0-9._-]*[A-Za-z0-9]' \
    "$source_dir/packaging" "$source_dir/src" "$source_dir/data/translation" \
    "$source_dir/README.md" "$source_dir/docs" | sort -u)
[ -n "$names" ] || fail "nothing names a document under /usr/share/doc/waga"
for path in $names; do
    name=${path#/usr/share/doc/waga/}
    where=$(grep -a -rlF "$path" "$source_dir/packaging" "$source_dir/src" \
        "$source_dir/data/translation" "$source_dir/README.md" "$source_dir/docs" |
        sed "s|^$source_dir/||" | tr '\n' ' ')
    if [ ! -f "$installed/$name" ]; then
        fail "$path (named in $where) is not installed by the package"
    elif ! cmp -s "$installed/$name" "$source_dir/docs/$name" &&
        ! cmp -s "$installed/$name" "$source_dir/$name"; then
        fail "$path (named in $where) is not a copy of docs/$name or $name"
    fi
done

# Links, pictures and section references of the documents.
python3 - "$source_dir" <<'EOF' || status=1
import os, re, sys

source_dir = sys.argv[1]
docs = [os.path.join(source_dir, "README.md")]
docs += sorted(os.path.join(source_dir, "docs", f)
               for f in os.listdir(os.path.join(source_dir, "docs")) if f.endswith(".md"))


def anchor(title):
    # As the rendered page names its headings: lower case, no punctuation,
    # spaces as hyphens.
    return re.sub(r"[^\w\- ]", "", title.strip().lower()).replace(" ", "-")


def headings(path):
    text = re.sub(r"^(    |\t).*$", "", open(path, encoding="utf-8").read(), flags=re.M)
    return [m.group(1) for m in re.finditer(r"^#+ (.+?)\s*$", text, flags=re.M)]


failed = False
for doc in docs:
    name = os.path.relpath(doc, source_dir)
    text = open(doc, encoding="utf-8").read()
    titles = headings(doc)
    for target in re.findall(r"\]\(([^)\s]+)\)", text):
        if re.match(r"[a-z]+:", target):
            continue
        file, _, section = target.partition("#")
        linked = os.path.normpath(os.path.join(os.path.dirname(doc), file)) if file else doc
        if not os.path.exists(linked):
            print(f"FAIL: {name} links {target}, which does not exist", file=sys.stderr)
            failed = True
        elif section and section not in {anchor(t) for t in headings(linked)}:
            print(f"FAIL: {name} links {target}: no such section", file=sys.stderr)
            failed = True
    for title in re.findall(r'\bsee\s+"([^"]+)"', text):
        title = " ".join(title.split())
        if title not in titles:
            print(f'FAIL: {name} says see "{title}": no such section', file=sys.stderr)
            failed = True
sys.exit(1 if failed else 0)
EOF

[ "$status" -eq 0 ] && echo "PASS: $(echo "$names" | wc -l) installed documents named, links and sections found"
exit "$status"
