#!/bin/sh
# Every command and option that `kelvarnost-cli --help` names is named by each man page and by
# the option lists of the two READMEs: what the user reads agrees with what the program takes.
# usage: options_agree.sh KELVARNOST_CLI SOURCE_DIR
set -eu
cli=$1
top=$2

help=$("$cli" --help)
options=$(printf '%s\n' "$help" | grep -oE -- '--[a-z][a-z-]*' | sort -u)
# The synopsis lines: kelvarnost-cli [--settings FILE] COMMAND ...
commands=$(printf '%s\n' "$help" |
  sed -n 's/^ *kelvarnost-cli \(\[--settings [^]]*\] \)\{0,1\}\([a-z][a-z]*\).*/\2/p' | sort -u)
[ -n "$options" ] && [ -n "$commands" ] || { echo "--help names no option or command" >&2; exit 1; }

missing=0
for doc in cli/kelvarnost-cli.1 cli/kelvarnost-cli.ru.1 README.md packaging/windows/README.txt.in; do
  # A man page writes its hyphens as \-.
  text=$(sed 's/\\-/-/g' "$top/$doc")
  for word in $options $commands; do
    if ! printf '%s\n' "$text" | grep -qE -- "(^|[^a-z-])$word([^a-z-]|\$)"; then
      echo "$doc does not name $word" >&2
      missing=1
    fi
  done
done
exit $missing
