#!/usr/bin/env bash
# What the bash completion for quorvane-model offers for a command line whose last word
# is being completed, one per line, sorted: complete.sh COMPLETION_SCRIPT WORD...
# The first WORD is the program as typed (a path to the built quorvane-model in tests).
source "$1"
shift
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
_quorvane_model "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
if ((${#COMPREPLY[@]} > 0)); then printf '%s\n' "${COMPREPLY[@]}" | sort; fi
