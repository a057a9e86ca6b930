#!/usr/bin/env bash
# Builds Tamsel in every format (Release) and installs the plug-ins where
# Linux hosts look for them: ~/.vst3 and ~/.lv2, or below PREFIX when given
# (PREFIX=/usr/local puts them in /usr/local/lib/vst3 and /usr/local/lib/lv2).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAMSEL_BUILD_TESTS=OFF -DTAMSEL_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$(nproc)" --target Tamsel_VST3 Tamsel_LV2 Tamsel_Standalone

artefacts="$build/Tamsel_artefacts/Release"
if [ -n "${PREFIX:-}" ]; then
    vst3_dir="$PREFIX/lib/vst3"
    lv2_dir="$PREFIX/lib/lv2"
    app_dir="$PREFIX/bin"
else
    vst3_dir="$HOME/.vst3"
    lv2_dir="$HOME/.lv2"
    app_dir="$HOME/.local/bin"
fi

mkdir -p "$vst3_dir" "$lv2_dir" "$app_dir"
rm -rf "$vst3_dir/Tamsel.vst3" "$lv2_dir/Tamsel.lv2"
cp -R "$artefacts/VST3/Tamsel.vst3" "$vst3_dir/"
cp -R "$artefacts/LV2/Tamsel.lv2" "$lv2_dir/"
cp "$artefacts/Standalone/Tamsel" "$app_dir/Tamsel"

echo "Installed:"
echo "  VST3:       $vst3_dir/Tamsel.vst3"
echo "  LV2:        $lv2_dir/Tamsel.lv2"
echo "  Standalone: $app_dir/Tamsel"
