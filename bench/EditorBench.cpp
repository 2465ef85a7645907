// The editor's construction, which every plug-in instance pays (a host's scan included): the 26
// skins read from the built bundle and the editor font. No window is opened.
#include "BundleLink.h"
#include "CommonEditor.h"

#include <benchmark/benchmark.h>

namespace {

void editorConstruction(benchmark::State& state)
{
    GUI::overrideBundleFolder(RDX_EDITOR_BENCH_BUNDLE);
    for (auto _ : state) {
        auto* editor = new CommonEditor(nullptr);
        benchmark::DoNotOptimize(editor);
        delete editor;
    }
}
BENCHMARK(editorConstruction)->Unit(benchmark::kMillisecond);

} // namespace
