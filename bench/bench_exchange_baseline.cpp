// Baseline of bench_exchange: libcsv alone parsing the CSV text of the full 512-row write
// table, counting cells and rows, with nothing kept.
#include <benchmark/benchmark.h>
#include <csv.h>

#include "exchange/table_exchange.h"
#include "exchange_tables.h"

namespace {

using namespace varnisto;

struct Counts {
    std::size_t cells = 0, rows = 0;
};

void BM_LibcsvParse(benchmark::State& state) {
    const std::string csv = exchange::export_csv(table_spec(TableId::Write), test::full_odd_tables());
    for (auto _ : state) {
        csv_parser p;
        csv_init(&p, CSV_STRICT | CSV_STRICT_FINI);
        Counts c;
        csv_parse(
            &p, csv.data(), csv.size(), [](void*, size_t, void* u) { ++static_cast<Counts*>(u)->cells; },
            [](int, void* u) { ++static_cast<Counts*>(u)->rows; }, &c);
        csv_fini(
            &p, [](void*, size_t, void* u) { ++static_cast<Counts*>(u)->cells; },
            [](int, void* u) { ++static_cast<Counts*>(u)->rows; }, &c);
        csv_free(&p);
        benchmark::DoNotOptimize(c);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * csv.size()));
}

BENCHMARK(BM_LibcsvParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
