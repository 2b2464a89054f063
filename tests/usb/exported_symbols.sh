#!/bin/sh
# The USB port library exports its DD functions and nothing else.
library="$1"
others=$(nm -D --defined-only "$library" | awk '{print $3}' | grep -v '^DD')
if [ -n "$others" ]; then
  echo "exported besides the DD functions:"
  echo "$others" | head -20
  exit 1
fi
nm -D --defined-only "$library" | awk '{print $3}' | grep -c '^DD' | grep -qx 11 || { echo "not the eleven DD functions"; exit 1; }
echo "only the eleven DD functions are exported"
