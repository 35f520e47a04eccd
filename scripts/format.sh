#!/usr/bin/env bash
# Formats the project's C++ sources by the .clang-format at the top of the tree.
#   scripts/format.sh           rewrites every project .h/.cpp in place
#   scripts/format.sh --check   lists the files that would change; exits 1 if any
# The project's own folders only: build folders and third-party code are skipped.
# The options are tuned for clang-format 14 (Debian 12); other versions break
# some lines differently, so CLANG_FORMAT may name the binary to use.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=fix
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

fmt=${CLANG_FORMAT:-}
if [ -z "$fmt" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null; then fmt=$candidate; break; fi
  done
fi
if [ -z "$fmt" ]; then
  echo "format.sh: no clang-format found (apt-get install clang-format-14)" >&2
  exit 2
fi
if ! "$fmt" --version | grep -q 'version 14\.'; then
  echo "format.sh: warning: $("$fmt" --version) is not clang-format 14; lines may break differently" >&2
fi

files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(
  find app engine game tests bench tools \
    \( -type d \( -name 'build*' -o -name 'third_party' -o -name 'thirdparty' -o -name 'external' \
                  -o -name 'extern' -o -name 'vendor' \) -prune \) -o \
    -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inl' \) \
    -print0 | sort -z)

if [ "$mode" = fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc)" "$fmt" -i --style=file
  exit 0
fi

# One line per file that differs from its formatted self, in path order.
differ=$(printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" sh -c \
  '"$0" --style=file "$1" | cmp -s - "$1" || echo "$1"' "$fmt" | sort)
if [ -n "$differ" ]; then
  echo "$differ"
  exit 1
fi
