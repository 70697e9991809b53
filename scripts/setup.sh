#!/usr/bin/env bash
# Installs the build tools and libraries the project needs when any of them is missing.
set -euo pipefail

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
command -v g++ >/dev/null || missing+=(g++)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
[ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
# clang with its sanitizer and libFuzzer run-time, for the fuzz harnesses (skipped without them)
command -v clang++ >/dev/null || missing+=(clang)
compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null || missing+=(libclang-rt-dev)
# The Python module, the notebook kernel and their tests use the system Python's packages.
python=/usr/bin/python3
has_module() { [ -x "$python" ] && "$python" -c "import $1" 2>/dev/null; }
has_module numpy || missing+=(python3-numpy)
has_module ipykernel || missing+=(python3-ipykernel)
has_module jupyter_client || missing+=(python3-jupyter-client)
has_module notebook || missing+=(jupyter-notebook)
has_module nbconvert || missing+=(jupyter-nbconvert)
[ -f /usr/include/histedit.h ] || missing+=(libedit-dev)

if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
