#!/bin/sh
# validate.sh TOOL ARGUMENT...: runs a validator, reporting the test skipped when it is missing.
command -v "$1" >/dev/null 2>&1 || { echo "$1 is not installed (scripts/packages.sh lists it)"; exit 77; }
exec "$@"
