#!/usr/bin/env bash
set -euo pipefail
for f in "$@"; do
  if [[ -f "$f" ]]; then
    echo "copying ${f} -> $HOME/bin" >&2
    cp "$f" "$HOME/bin/$(basename "$f")"
  fi
done
