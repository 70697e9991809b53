#!/usr/bin/env bash
# Installs the Jupyter kernelspec "quarn" for this checkout: builds libquarn in build/release
# (unless QUARN_LIBRARY names a library already built), then installs the kernelspec where Jupyter
# looks for the user's kernels, which JUPYTER_DATA_DIR overrides.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
python=/usr/bin/python3

"$root/scripts/setup.sh"
library="${QUARN_LIBRARY:-}"
if [ -z "$library" ]; then
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    ninja -C "$root/build/release" -j "${QUARN_JOBS:-$(nproc)}" quarn_shared >/dev/null
    library="$root/build/release/libquarn.so"
fi
library="$(cd "$(dirname "$library")" && pwd)/$(basename "$library")"

spec="$(mktemp -d)"
chmod 755 "$spec"
trap 'rm -rf "$spec"' EXIT
"$python" - "$spec/kernel.json" "$python" "$root/python" "$library" <<'PY'
import json, os, sys
path, python, package_dir, library = sys.argv[1:]
spec = {
    "argv": [python, "-Xfrozen_modules=off", "-m", "quarn_kernel", "-f", "{connection_file}"],
    "display_name": "Quarn",
    "language": "quarn",
    "interrupt_mode": "signal",
    "env": {"PYTHONPATH": package_dir, "QUARN_LIBRARY": library},
}
with open(path, "w") as f:
    json.dump(spec, f, indent=1)
from jupyter_client.kernelspec import KernelSpecManager
installed = KernelSpecManager().install_kernel_spec(os.path.dirname(path), kernel_name="quarn", user=True)
print(f"installed the quarn kernel in {installed}, running {library}")
PY
