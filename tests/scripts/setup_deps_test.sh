#!/usr/bin/env bash
# With every package in place, set-up installs nothing and asks for no password: it never
# reaches apt-get or sudo. Each name it checks must be a real package that dpkg can report
# installed, never a virtual one that some other package provides.
set -euo pipefail

source_dir=$1
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
for program in apt-get apt sudo; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/called"\nexit 1\n' "$program" "$stubs" >"$stubs/$program"
    chmod +x "$stubs/$program"
done

status=0
PATH="$stubs:$PATH" bash "$source_dir/scripts/setup-deps" || status=$?
if [ -s "$stubs/called" ]; then
    echo "set-up reached the package tools with everything installed:"
    cat "$stubs/called"
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "set-up failed with status $status"
    exit 1
fi
echo "set-up installed nothing"
