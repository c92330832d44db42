#include "ui/report_file.h"

#include <QDateTime>

#include "pdf/report_pdf.h"
#include "report/configuration_report.h"
#include "ui/qt_text.h"
#include "util/atomic_file.h"
#include "util/text.h"

namespace varnisto {

QString report_file_filter(const StringTable& texts) {
    return to_q(texts[84]) + QStringLiteral(";;") + to_q(texts[83]);
}

std::filesystem::path write_configuration_report(const AppContext& ctx, std::filesystem::path file) {
    std::string suffix = file.extension().string();
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (suffix.empty()) file += ".pdf";
    const std::string now = from_q(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    const report::ConfigurationReport r =
        report::make_report(ctx.state.files(), ctx.state.Conf_Name, now, ctx.texts);
    // Made again from the project files whenever asked for: no need to flush them.
    if (suffix == ".html" || suffix == ".htm")
        write_file_atomic(file, report::report_html(r, ctx.texts), Durability::Rebuildable);
    else
        write_report_pdf(r, ctx.texts, file);
    return file;
}

}  // namespace varnisto
