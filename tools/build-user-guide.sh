#!/usr/bin/env bash
# Builds "Quorvane User Guide.pdf" from the guide's source in docs/guide with the
# small ReportLab converter in tools/guide (tools/setup-debian.sh installs ReportLab).
#
#   tools/build-user-guide.sh [output-folder [source.md]]
#
# The PDF goes into the output folder (build/guide unless given); the source is
# docs/guide/user-guide.md unless given. A picture the source names that does not
# exist fails the build, naming the picture.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
output=${1:-$root/build/guide}
source=${2:-$root/docs/guide/user-guide.md}

# The Python that has ReportLab: the first on the path, else Debian's own, whose
# package the set-up installs.
python=""
for candidate in python3 /usr/bin/python3; do
    if command -v "$candidate" >/dev/null && "$candidate" -c "import reportlab" 2>/dev/null; then
        python=$candidate
        break
    fi
done

if [ -z "$python" ]; then
    echo "build-user-guide: no Python with ReportLab found; run tools/setup-debian.sh (package python3-reportlab)" >&2
    exit 1
fi

mkdir -p "$output"
"$python" "$root/tools/guide/build_guide.py" "$source" "$output/Quorvane User Guide.pdf"
echo "$output/Quorvane User Guide.pdf"
