#!/usr/bin/env bash
# Makes the seed corpora of the fuzz harnesses from real inputs: sentences of the session
# transcripts, and images, records and workspace files that the interpreter itself writes.
# Usage: tests/fuzz/make_seeds.sh QUARN_BINARY   (rewrites tests/fuzz/corpus/)
set -euo pipefail
quarn=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sentences: every 40th group of three consecutive transcript lines that touch no file.
rm -rf "$corpus/sentences"; mkdir -p "$corpus/sentences"
grep -h '^>>> ' "$here"/../transcripts/*.qt | cut -c5- | grep -v '[0-2]!:' \
    | awk -v dir="$corpus/sentences" 'NR % 3 == 1 { group++ } group % 40 == 0 { print > (dir "/t" group) }'

# Numbers: constants of every form, well and ill formed.
rm -rf "$corpus/numbers"; mkdir -p "$corpus/numbers"
i=0
for n in '0' '1 0 1' '_2147483648 2147483647' '2147483648' '3.25 _1e_3 1e400' '_ __ _.' '1j2 _3.5j_4' \
         '1e' '1.2.3' '0j' '_1x' '123456789012345678901234567890' '00012 .5 5.' '1e_400j1e400'; do
    printf '%s' "$n" > "$corpus/numbers/n$((i++))"
done

# Images and records of nouns of every type and rank, and records of functions.
nouns=("1 0 1" "'text'" "i. 2 3" "1.5 _ __" "2j3 0j_1" "0 3 \$ 0" "''" "7" "<'a'" "1;'bc';<2 3"
       "(<1 2),<<'x'" "2 2 \$ 'abcd'" "i. 2 0 3" "_5" "% 3")
functions=("+/" "+/ % #" "(%3) & +" "+\`-\`*" "'y. + 1' : ''" "1&+ ^: 3" "<\\." "+/ . *" "\"." "3 : 0")
rm -rf "$corpus/binary_images" "$corpus/representations" "$corpus/workspace_files"
mkdir -p "$corpus/binary_images" "$corpus/representations" "$corpus/workspace_files"
{
    i=0
    for v in "${nouns[@]}"; do
        echo "v =: $v"
        echo "(3!:1 v) 1!:2 <'$corpus/binary_images/i$i'"
        echo "(5!:3 <'v') 1!:2 <'$corpus/representations/n$i'"
        i=$((i + 1))
    done
    i=0
    for f in "${functions[@]}"; do
        [ "$f" = "3 : 0" ] && continue
        echo "f =: $f"
        echo "(5!:3 <'f') 1!:2 <'$corpus/representations/f$i'"
        i=$((i + 1))
    done
    echo "(;(5!:3 <'v'),(5!:3 <'f')) 1!:2 <'$corpus/representations/two'"
    echo "2!:2 <'$corpus/workspace_files/empty'"
    echo "a =: i. 3 4 [ b =: 'text' [ c =: 1;<2;3"
    echo "s =: +/ % # [ t =: 'y. * 2' : ''"
    echo "2!:2 <'$corpus/workspace_files/five'"
    echo "('a';'b';'c';'s';'t') 2!:2 <'$corpus/workspace_files/five'"
    echo "2!:2 <'$corpus/workspace_files/one'"
    echo "(<'b') 2!:2 <'$corpus/workspace_files/one'"
    echo "2!:2 <'$corpus/workspace_files/erased'"
    echo "('a';'c') 2!:2 <'$corpus/workspace_files/erased'"
    echo "(<'a') 2!:55 <'$corpus/workspace_files/erased'"
} | (cd "$work" && "$quarn" > "$work/out")
if grep -q 'error' "$work/out"; then
    grep 'error' "$work/out" >&2
    exit 1
fi
