// The line timing estimate of full tables (512 read and 512 write requests, 256 access rules),
// as Set Access's status line and OK run it after every change: the estimate, its status
// line and its warnings.
#include <benchmark/benchmark.h>

#include "dali/rule_tables.h"
#include "formats/modbus_format.h"
#include "maximal_configuration.h"
#include "modbus/modbus_file.h"
#include "params/par_gen.h"
#include "timing/line_timing.h"

namespace {

using namespace varnisto;

struct FullTables {
    ParGen params;
    ModbusTables modbus;
    RuleTables rules;
    FullTables() {
        const test::MaximalConfiguration c;
        params = Load_ParGen(c.files.ParGen_File);
        Load_Modbus_Access(c.files.ModbusM_SetAccess_File, modbus);
        read_rule_tables(c.files.DALI2_Access_File, rules);
        // Every row enabled: the most the estimate can be given.
        const std::string yes(modbus_format::Cleared_Enable);  // a literal trips g++ 12's -Wrestrict
        for (ReadRule& r : modbus.read) r[RdEnable] = yes;
        for (WriteRule& r : modbus.write) r[WrEnable] = yes;
        for (AccessRule& a : rules.access) a.Enable = true;
    }
};

const FullTables& full_tables() {
    static const FullTables t;
    return t;
}

void BM_EstimateFullTables(benchmark::State& state) {
    const FullTables& t = full_tables();
    const StringTable texts;
    for (auto _ : state) {
        const LineTiming e = estimate_line_timing(t.params, t.modbus, t.rules);
        if (e.requests.size() != 1024 || e.dali.size() != 256) {
            state.SkipWithError("the tables are not full");
            break;
        }
        std::string status = timing_status(e, texts);
        std::vector<std::string> warnings = timing_warnings(e, texts);
        benchmark::DoNotOptimize(status.data());
        benchmark::DoNotOptimize(warnings.data());
    }
}
BENCHMARK(BM_EstimateFullTables)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
