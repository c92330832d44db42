// The configuration report's PDF as laid out before painting, and as painted (pdftoppm).
#include <QFont>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTextLayout>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "pdf/report_pdf.h"
#include "report/configuration_report.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

const std::string FSI = "\u2068";
const std::string PDI = "\u2069";

struct Site {
    test::TempDir dir;
    ProjectFiles files = ProjectFiles::in_folder(dir.path());
    Site() {
        for (const char* name :
             {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml", "ModbusM_SetAccess.xml"})
            fs::copy_file(test::fixtures_dir() / "image_full" / name, dir / name);
    }
    report::ConfigurationReport report(const StringTable& texts) const {
        return report::make_report(files, "Site", "now", texts);
    }
};

std::string repeat(const std::string& part, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += part;
    return out;
}

// The lines made only of `alphabet` (and the isolating marks), joined in painting order.
std::string lines_of_alphabet(const std::vector<PdfLine>& lines, const std::string& alphabet) {
    std::string out;
    for (const PdfLine& l : lines) {
        const QString text = QString::fromStdString(l.text).remove(QChar(0x2068)).remove(QChar(0x2069));
        if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [&](QChar c) {
                return alphabet.find(c.toLatin1()) != std::string::npos;
            }))
            out += l.text;
    }
    return out;
}

std::string joined(const std::vector<PdfLine>& lines) {
    std::string out;
    for (const PdfLine& l : lines) out += l.text;
    return out;
}

}  // namespace

class TestReportPdf : public QObject {
    Q_OBJECT
private slots:
    // A word wider than its column breaks inside; a row taller than a page goes on over the next
    // ones; every line stays inside its box and the box inside the page's margins.
    void longWordsAndHeadersReachThePageWhole() {
        Site site;
        const StringTable texts;
        report::ConfigurationReport r = site.report(texts);
        const std::string word = repeat("Qq", 50);  // 100 characters
        const std::string huge = repeat("Zz", 3000);
        const std::string header =
            "Mnemonic of the request as typed by whoever set the converter up " + repeat("Hh", 30);
        r.reads.rows[0].back() = word;
        r.reads.headers.back() = header;
        r.writes.rows[1].back() = huge;

        const std::vector<PdfLine> lines = report_pdf_lines(r, texts);
        QVERIFY(!lines.empty());
        int pages = 0;
        for (const PdfLine& l : lines) {
            const QByteArray where = QByteArray::fromStdString(l.text);
            QVERIFY2(l.text_width <= l.width + 0.01, where.constData());
            QVERIFY2(l.x >= Report_Margin - 0.01, where.constData());
            QVERIFY2(l.x + l.width <= Report_Page_Width - Report_Margin + 0.01, where.constData());
            QVERIFY2(l.y >= Report_Margin - 0.01, where.constData());
            QVERIFY2(l.y + l.height <= Report_Page_Height - Report_Margin + 0.01, where.constData());
            pages = std::max(pages, l.page + 1);
        }
        QCOMPARE(lines_of_alphabet(lines, "Qq"), FSI + word + PDI);
        QCOMPARE(lines_of_alphabet(lines, "Zz"), FSI + huge + PDI);
        QVERIFY(joined(lines).find(header) != std::string::npos);
        // The word took several lines, the huge text several pages.
        QVERIFY(std::count_if(lines.begin(), lines.end(),
                              [](const PdfLine& l) { return l.text.find("Qq") != std::string::npos; }) >= 2);
        QVERIFY(pages >= 6);
    }

    // Control characters are shown escaped, each typed text is isolated (FSI … PDI), and Qt's
    // layout keeps an unterminated right-to-left override inside it.
    void typedTextsAreEscapedAndIsolated() {
        Site site;
        const StringTable texts;
        report::ConfigurationReport r = site.report(texts);
        r.reads.rows[0].back() =
            "ab\x1b[2J\x07"
            "c\u009Bd\u202Eevil";
        r.identity[0].second = "Si\x1b]0;x\x07te";
        r.chains[0].steps[0].mnemonic = "hall \u202Eon";
        r.warnings.push_back("row 3 \"x\u202Ey\x1b\" overlaps");

        const std::vector<PdfLine> lines = report_pdf_lines(r, texts);
        auto has_line = [&](const std::string& text) {
            return std::any_of(lines.begin(), lines.end(), [&](const PdfLine& l) { return l.text == text; });
        };
        QVERIFY(has_line(FSI + "ab\\x1b[2J\\x07c\\u009bd\u202Eevil" + PDI));
        QVERIFY(has_line(FSI + "Si\\x1b]0;x\\x07te" + PDI));
        QVERIFY(has_line("\u2022 row 3 \"x\\u202ey\\x1b\" overlaps"));
        for (const PdfLine& l : lines) {
            const QString text = QString::fromStdString(l.text);
            for (QChar c : text)
                QVERIFY2(c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() > 0x9F), l.text.c_str());
        }

        // The chain's paragraph: the report's words after the override stay left to right.
        const std::string chain = "1 " + FSI + "Set Out" + PDI + ", " + FSI + "DALI Group 3" + PDI + " (" +
                                  FSI + "hall \u202Eon" + PDI + ") \u2192 2 ";
        const auto at = std::find_if(lines.begin(), lines.end(),
                                     [&](const PdfLine& l) { return l.text.rfind(chain, 0) == 0; });
        QVERIFY(at != lines.end());
        const QString text = QString::fromStdString(at->text);
        QVERIFY(left_to_right_after(text, text.indexOf(QChar(0x2192))));
        // Without the isolating marks the same text would be turned around.
        QString bare = text;
        bare.remove(QChar(0x2068)).remove(QChar(0x2069));
        QVERIFY(!left_to_right_after(bare, bare.indexOf(QChar(0x2192))));
    }

    // Painted: nothing reaches into the right margin, however long the texts.
    void paintedPagesKeepTheirMargins() {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (pdftoppm.isEmpty()) QSKIP("pdftoppm (poppler-utils) is not installed");
        Site site;
        const StringTable texts;
        report::ConfigurationReport r = site.report(texts);
        r.reads.rows[0].back() = repeat("Qq", 50);
        r.reads.headers.back() = "Mnemonic " + repeat("Hh", 40);
        const fs::path pdf = site.dir / "r.pdf";
        write_report_pdf(r, texts, pdf);
        QProcess p;
        p.start(pdftoppm,
                {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                 QString::fromStdString(pdf.string()), QString::fromStdString((site.dir / "page").string())});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        int checked = 0;
        for (const auto& entry : fs::directory_iterator(site.dir.path())) {
            if (entry.path().extension() != ".png") continue;
            const QImage page(QString::fromStdString(entry.path().string()));
            QVERIFY(!page.isNull());
            const int from =
                static_cast<int>(page.width() * (Report_Page_Width - Report_Margin + 2) / Report_Page_Width);
            for (int y = 0; y < page.height(); ++y)
                for (int x = from; x < page.width(); ++x)
                    if (qGray(page.pixel(x, y)) < 250)
                        QFAIL(qPrintable(QStringLiteral("%1: ink at %2,%3 in the right margin")
                                             .arg(QString::fromStdString(entry.path().filename().string()))
                                             .arg(x)
                                             .arg(y)));
            ++checked;
        }
        QVERIFY(checked >= 3);
    }

private:
    // Whether the characters from `from` on are laid out left to right, as Qt lays out a line.
    static bool left_to_right_after(const QString& text, qsizetype from) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(7);
        QTextLayout layout(text, font);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
        // The leading edge of each visible character (the isolating marks take no room).
        double last = -1;
        for (qsizetype i = from; i < text.size(); ++i) {
            if (text[i] == QChar(0x2068) || text[i] == QChar(0x2069)) continue;
            const double x = line.cursorToX(static_cast<int>(i));
            if (x <= last) return false;
            last = x;
        }
        return true;
    }
};

QTEST_MAIN(TestReportPdf)
#include "test_report_pdf.moc"
