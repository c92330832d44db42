// Build_Image + Save_Image on a configuration filled to every table's limit, beside pugixml
// merely parsing the same four project files.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <pugixml.hpp>
#include <string>

#include "image/image_builder.h"
#include "maximal_configuration.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

using varnisto::test::MaximalConfiguration;

// The maximal configuration, written once for every benchmark.
MaximalConfiguration& configuration() {
    static MaximalConfiguration c;
    return c;
}

void BM_BuildAndSaveImage(benchmark::State& state) {
    MaximalConfiguration& c = configuration();
    for (auto _ : state) {
        varnisto::image::BuildResult r = varnisto::image::Build_Image(c.files);
        varnisto::image::Save_Image(c.dir.path(), r.image);
        if (r.requests != 1024 || r.rules != 256 || r.functions != 250 || r.enabled_devices != 64) {
            state.SkipWithError("the configuration is not maximal");
            break;
        }
        benchmark::DoNotOptimize(r.image.data());
    }
}
BENCHMARK(BM_BuildAndSaveImage)->Unit(benchmark::kMicrosecond);

// The build alone, to tell the interpretation from the atomic save.
void BM_BuildImageOnly(benchmark::State& state) {
    MaximalConfiguration& c = configuration();
    for (auto _ : state) {
        varnisto::image::BuildResult r = varnisto::image::Build_Image(c.files);
        benchmark::DoNotOptimize(r.image.data());
    }
}
BENCHMARK(BM_BuildImageOnly)->Unit(benchmark::kMicrosecond);

// The four files read and parsed as the build reads them, to tell the parse from the rest.
void BM_ReadDocumentsOnly(benchmark::State& state) {
    MaximalConfiguration& c = configuration();
    for (auto _ : state) {
        varnisto::ProjectDocuments docs = varnisto::ProjectDocuments::read(c.files);
        benchmark::DoNotOptimize(&docs);
    }
}
BENCHMARK(BM_ReadDocumentsOnly)->Unit(benchmark::kMicrosecond);

// The interpretation alone: the build from documents already parsed.
void BM_BuildFromDocuments(benchmark::State& state) {
    MaximalConfiguration& c = configuration();
    const varnisto::ProjectDocuments docs = varnisto::ProjectDocuments::read(c.files);
    for (auto _ : state) {
        varnisto::image::BuildResult r = varnisto::image::Build_Image(docs);
        benchmark::DoNotOptimize(r.image.data());
    }
}
BENCHMARK(BM_BuildFromDocuments)->Unit(benchmark::kMicrosecond);

void BM_ParseProjectFilesOnly(benchmark::State& state) {
    MaximalConfiguration& c = configuration();
    for (auto _ : state) {
        for (const fs::path* p : {&c.files.ParGen_File, &c.files.DALI_Access_File, &c.files.DALI2_Access_File,
                                  &c.files.ModbusM_SetAccess_File}) {
            pugi::xml_document doc;
            if (!doc.load_file(p->c_str())) state.SkipWithError("a project file does not parse");
            benchmark::DoNotOptimize(doc.first_child());
        }
    }
}
BENCHMARK(BM_ParseProjectFilesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // glibc moves its mmap and trim thresholds as blocks come and go, so without fixed values
    // each benchmark's time depends on which ran before it. Fixed, both run in the same steady
    // state a long-running program reaches.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
