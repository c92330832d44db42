// The configuration report of a configuration filled to every table's limit: the model (read
// the four files, build the image for its size and checksum, run the checks, the data map),
// its HTML, and the PDF laid out from that HTML. Goal: the whole report under one second.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <string>

#include "maximal_configuration.h"
#include "pdf/report_pdf.h"
#include "report/configuration_report.h"
#include "util/atomic_file.h"

namespace {

using namespace varnisto;

test::MaximalConfiguration& configuration() {
    static test::MaximalConfiguration c;
    return c;
}

void BM_ReportModel(benchmark::State& state) {
    const StringTable texts;
    for (auto _ : state) {
        report::ConfigurationReport r =
            report::make_report(configuration().files, "Maximal", "2026-01-01 12:00", texts);
        if (r.access.rows.size() != 256 || r.functions.rows.size() != 250 || r.reads.rows.size() != 512 ||
            r.writes.rows.size() != 512 || r.devices.rows.size() != 64) {
            state.SkipWithError("the configuration is not maximal");
            break;
        }
        benchmark::DoNotOptimize(r.warnings.data());
    }
}
BENCHMARK(BM_ReportModel)->Unit(benchmark::kMillisecond);

// What `report --html` does: the model, its HTML, and the file written.
void BM_ReportHtml(benchmark::State& state) {
    const StringTable texts;
    const auto path = configuration().dir / "report.html";
    for (auto _ : state) {
        const report::ConfigurationReport r =
            report::make_report(configuration().files, "Maximal", "2026-01-01 12:00", texts);
        write_file_atomic(path, report::report_html(r, texts), Durability::Rebuildable);
    }
}
BENCHMARK(BM_ReportHtml)->Unit(benchmark::kMillisecond);

// What `report --pdf` and the program's PDF do: the model, the pages and the file.
void BM_ReportPdf(benchmark::State& state) {
    const StringTable texts;
    const auto path = configuration().dir / "report.pdf";
    for (auto _ : state) {
        const report::ConfigurationReport r =
            report::make_report(configuration().files, "Maximal", "2026-01-01 12:00", texts);
        write_report_pdf(r, texts, path);
    }
    // The pages of the report, beside its time (the text lines name the page they are on).
    const report::ConfigurationReport r =
        report::make_report(configuration().files, "Maximal", "2026-01-01 12:00", texts);
    int pages = 0;
    for (const PdfLine& line : report_pdf_lines(r, texts)) pages = std::max(pages, line.page + 1);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
