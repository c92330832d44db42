// CSV export and import of each table filled to its last row with odd texts (quotes,
// delimiters, line breaks, non-ASCII). The goal: a full 512-row table either way in under
// 50 ms. bench_exchange_baseline parses the same CSV text with libcsv alone.
#include <benchmark/benchmark.h>

#include "exchange/table_exchange.h"
#include "exchange_tables.h"

namespace {

using namespace varnisto;

const exchange::ProjectTables& full() {
    static const exchange::ProjectTables t = test::full_odd_tables();
    return t;
}

void BM_Export(benchmark::State& state) {
    const TableSpec& desc = table_specs()[static_cast<size_t>(state.range(0))];
    state.SetLabel(desc.name);
    for (auto _ : state) benchmark::DoNotOptimize(exchange::export_csv(desc, full()));
}

void BM_Import(benchmark::State& state) {
    const TableSpec& desc = table_specs()[static_cast<size_t>(state.range(0))];
    state.SetLabel(desc.name);
    const std::string csv = exchange::export_csv(desc, full());
    const StringTable texts;
    for (auto _ : state) {
        exchange::Imported got = exchange::import_csv(desc, csv, full(), texts, ',');
        if (!got.tables) state.SkipWithError(got.refusal.c_str());
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * csv.size()));
}

BENCHMARK(BM_Export)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
