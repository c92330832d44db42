#include "pdf/report_pdf.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "util/atomic_file.h"
#include "util/software_version.h"

namespace varnisto {

namespace {

using report::ConfigurationReport;
using report::ReportTable;

// Qt's own text document lays a table out cell by cell several times over (about 0.1 ms a
// cell here), which made the maximal report take 16 s; the report's shapes are few and
// simple, so they are laid out here directly: measured once, placed in rows, painted.

QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

enum FontId { Body, Bold, Small, SmallBold, Tiny, TinyBold, H1, H2, H3, Font_Count };

// A typed text: shown escaped, and isolated (FSI … PDI), so a direction control in it ends with it.
QString typed(const std::string& s) {
    return s.empty() ? QString() : QChar(0x2068) + q(report::report_text(s)) + QChar(0x2069);
}

// The program's words quoting typed texts.
QString message(const std::string& s) { return q(report::report_text(s, report::TextKind::Message)); }

// One thing to paint on a page, in points from the page's top left corner.
struct Op {
    enum Kind { Fill, Frame, Text } kind;
    QRectF rect;  // Text: the box the line is laid out in
    QColor colour;
    std::shared_ptr<const QTextLayout> block;  // Text: the laid-out text the line is one of
    int line = 0;
    QPointF origin;  // Text: where the block's origin is painted
};

struct Cell {
    QString text;
    QColor background;  // invalid: none
    bool bold = false;
};

struct Table {
    std::vector<Cell> header;  // empty: no header row
    std::vector<std::vector<Cell>> rows;
    FontId font = Small;
    FontId header_font = SmallBold;
    std::vector<double> widths;  // fixed column widths; empty: from the contents
    Qt::Alignment align = Qt::AlignLeft;
};

using Block = std::shared_ptr<const QTextLayout>;

// What a text laid out in a column depends on: the same key gives the same lines.
struct BlockKey {
    QString text;
    int font = 0;
    double width = 0;
    int align = 0;
    bool operator==(const BlockKey&) const = default;
};
size_t qHash(const BlockKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.text, k.font, k.width, k.align);
}

constexpr double Page_Width = Report_Page_Width;
constexpr double Page_Height = Report_Page_Height;
constexpr double Margin = Report_Margin;
constexpr double Bottom = Page_Height - Margin;
constexpr double Text_Width = Page_Width - 2 * Margin;
constexpr double Pad = 2.0;
const QColor Rule_Colour(0x99, 0x99, 0x99);
const QColor Header_Colour(0xE8, 0xE8, 0xE8);

class Layout {
public:
    explicit Layout(QPaintDevice* device) : device_(device) {
        QFont base(QStringLiteral("DejaVu Sans"));
        auto font = [&](double size, bool bold) {
            QFont f = base;
            f.setPointSizeF(size);
            f.setBold(bold);
            // Measured at 72 dpi but painted unhinted: hinting would make the two widths differ.
            f.setHintingPreference(QFont::PreferNoHinting);
            return f;
        };
        fonts_ = {font(8, false),  font(8, true),  font(7, false), font(7, true), font(5.5, false),
                  font(5.5, true), font(16, true), font(12, true), font(10, true)};
        for (const QFont& f : fonts_) metrics_.emplace_back(f, device);
        pages_.emplace_back();
    }

    const std::vector<std::vector<Op>>& pages() const { return pages_; }
    const QFont& font(FontId id) const { return fonts_[id]; }
    double text_width(FontId id, const QString& text) const { return advance(id, text); }

    void space(double points) {
        y_ += points;
        if (y_ > Bottom) new_page();
    }

    // A paragraph in `font`, broken into lines and across pages.
    void paragraph(const QString& text, FontId font, double indent = 0, double after = 3) {
        const double width = Text_Width - indent;
        const Block b = block(text, font, width, Qt::AlignLeft);
        const double h = metrics_[font].lineSpacing();
        for (int i = 0; i < b->lineCount(); ++i) {
            if (y_ + h > Bottom) new_page();
            put_line(b, i, QPointF(Margin + indent, y_ - i * h), width, h);
            y_ += h;
        }
        y_ += after;
    }

    // A heading kept on the page with at least `keep` points of what follows.
    void heading(const QString& text, FontId font, double keep = 40) {
        const double h = metrics_[font].lineSpacing();
        if (y_ + h + keep > Bottom) new_page();
        y_ += h * 0.4;
        paragraph(text, font, 0, h * 0.2);
    }

    void bullet(const QString& text) { paragraph(QStringLiteral("\u2022 ") + text, Body, 8, 1); }

    void table(const Table& t) {
        const size_t columns =
            t.header.empty() ? (t.rows.empty() ? 0 : t.rows.front().size()) : t.header.size();
        if (columns == 0) return;
        const std::vector<double> widths = t.widths.empty() ? column_widths(t, columns) : t.widths;
        const std::vector<Block> header = lay_out_row(t.header, widths, t.header_font, Qt::AlignHCenter);
        const int header_lines = line_count(header);
        const double header_h = t.header.empty() ? 0 : height(header_lines, t.header_font);
        auto put_header = [&] {
            if (!t.header.empty()) place_row(t.header, header, widths, t.header_font, 0, header_lines, true);
        };
        if (y_ + header_h + height(1, t.font) > Bottom) new_page();
        put_header();
        for (const auto& row : t.rows) {
            const std::vector<Block> cells = lay_out_row(row, widths, t.font, t.align);
            const int lines = line_count(cells);
            // A row taller than a page starts where it is and goes on over the next pages.
            const bool fits_a_page = height(lines, t.font) <= Bottom - Margin - header_h;
            if (y_ + height(lines, t.font) > Bottom && fits_a_page) {
                new_page();
                put_header();
            }
            bool fresh = false;  // on a page just begun
            for (int first = 0; first < lines;) {
                const int fit = static_cast<int>((Bottom - y_ - 2 * Pad) / metrics_[t.font].lineSpacing());
                if (fit < 1 && !fresh) {
                    new_page();
                    put_header();
                    fresh = true;
                    continue;
                }
                const int count = std::min(std::max(fit, 1), lines - first);
                place_row(row, cells, widths, t.font, first, count, false);
                first += count;
                fresh = false;
                if (first < lines) {
                    new_page();
                    put_header();
                    fresh = true;
                }
            }
        }
        y_ += 6;
    }

private:
    void new_page() {
        pages_.emplace_back();
        y_ = Margin;
    }
    void add(Op op) { pages_.back().push_back(std::move(op)); }

    // `text` broken into lines `width` points wide: at word boundaries, and inside a word that
    // is wider than that, so nothing is cut.
    // A report repeats many texts (units, kinds, numbers): each is shaped once per font and
    // column, its lines shared by every cell that shows it.
    Block block(const QString& text, FontId font, double width, Qt::Alignment align) const {
        BlockKey key{text, font, width, static_cast<int>(align)};
        if (const auto found = blocks_.constFind(key); found != blocks_.cend()) return *found;
        Block b = make_block(text, font, width, align);
        blocks_.insert(std::move(key), b);
        return b;
    }

    Block make_block(QString text, FontId font, double width, Qt::Alignment align) const {
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        auto layout = std::make_shared<QTextLayout>(text, fonts_[font], device_);
        QTextOption option(align);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(Qt::LeftToRight);  // the report's pages read left to right
        layout->setTextOption(option);
        layout->setCacheEnabled(true);  // painted line by line later
        const double h = metrics_[font].lineSpacing();
        layout->beginLayout();
        int n = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine(), ++n) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, n * h));
        }
        layout->endLayout();
        return layout;
    }

    void put_line(const Block& b, int line, QPointF origin, double width, double h) {
        const QRectF box(origin.x(), origin.y() + b->lineAt(line).y(), width, h);
        add({Op::Text, box, QColor(Qt::black), b, line, origin});
    }

    // The width of `text` in `font`, measured once per text and font.
    double advance(FontId font, const QString& text) const {
        QHash<QString, double>& known = advances_[font];
        if (const auto found = known.constFind(text); found != known.cend()) return *found;
        const double w = metrics_[font].horizontalAdvance(text);
        known.insert(text, w);
        return w;
    }

    double longest_word(FontId font, const QString& text) const {
        if (!text.contains(QLatin1Char(' '))) return advance(font, text);  // one word: the whole
        double w = 0;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == QLatin1Char(' ')) {
                if (i > start) w = std::max(w, advance(font, text.mid(start, i - start)));
                start = i + 1;
            }
        }
        return w;
    }

    // Each column as wide as its widest cell; when they do not fit the page, the wider texts wrap.
    std::vector<double> column_widths(const Table& t, size_t columns) const {
        std::vector<double> natural(columns, 0), minimum(columns, 0);
        auto measure = [&](const std::vector<Cell>& row, FontId font, bool words) {
            for (size_t c = 0; c < columns && c < row.size(); ++c) {
                const FontId f = row[c].bold ? bold_of(font) : font;
                if (!words)
                    natural[c] = std::max(natural[c], advance(f, row[c].text) * 1.03 + 2 * Pad + 1);
                else
                    minimum[c] = std::max(minimum[c], longest_word(f, row[c].text) * 1.03 + 2 * Pad + 1);
            }
        };
        measure(t.header, t.header_font, false);
        for (const auto& row : t.rows) measure(row, t.font, false);
        double total = 0;
        for (double w : natural) total += w;
        if (total <= Text_Width) return natural;
        measure(t.header, t.header_font, true);
        for (const auto& row : t.rows) measure(row, t.font, true);
        double least = 0;
        for (double w : minimum) least += w;
        if (least > Text_Width) {
            // Words wider than the page allows: the widest columns give way alike, down to one
            // width, and their words break inside; the narrower columns keep their words whole.
            std::vector<double> sorted = minimum;
            std::sort(sorted.begin(), sorted.end());
            double rest = Text_Width;
            double cap = sorted.back();
            for (size_t k = 0; k < columns; ++k) {
                const double share = rest / static_cast<double>(columns - k);
                if (sorted[k] > share) {
                    cap = share;
                    break;
                }
                rest -= sorted[k];
            }
            for (double& w : minimum) w = std::min(w, cap);
            return minimum;
        }
        // As HTML tables do: every column gets its longest word, and what is left of the page is
        // shared out in proportion to how much more each would take.
        const double scale = (Text_Width - least) / (total - least);
        std::vector<double> widths(columns, 0);
        for (size_t c = 0; c < columns; ++c) widths[c] = minimum[c] + (natural[c] - minimum[c]) * scale;
        return widths;
    }

    static FontId bold_of(FontId f) {
        return f == Small ? SmallBold : f == Tiny ? TinyBold : f == Body ? Bold : f;
    }

    double height(int lines, FontId font) const { return lines * metrics_[font].lineSpacing() + 2 * Pad; }

    static int line_count(const std::vector<Block>& cells) {
        int n = 1;
        for (const Block& b : cells)
            if (b) n = std::max(n, b->lineCount());
        return n;
    }

    // Each cell's text laid out in its column (none for an empty cell).
    std::vector<Block> lay_out_row(const std::vector<Cell>& row, const std::vector<double>& widths,
                                   FontId font, Qt::Alignment align) const {
        std::vector<Block> out(row.size());
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c)
            if (!row[c].text.isEmpty())
                out[c] = block(row[c].text, row[c].bold ? bold_of(font) : font, widths[c] - 2 * Pad, align);
        return out;
    }

    // The row's cells framed, with lines first .. first + count - 1 of their texts.
    void place_row(const std::vector<Cell>& row, const std::vector<Block>& cells,
                   const std::vector<double>& widths, FontId font, int first, int count, bool header) {
        const double lh = metrics_[font].lineSpacing();
        const double h = height(count, font);
        double x = Margin;
        for (size_t c = 0; c < widths.size(); ++c) {
            const QRectF r(x, y_, widths[c], h);
            const Cell* cell = c < row.size() ? &row[c] : nullptr;
            const QColor bg = header ? Header_Colour : cell ? cell->background : QColor();
            if (bg.isValid()) add({Op::Fill, r, bg, {}, 0, {}});
            add({Op::Frame, r, Rule_Colour, {}, 0, {}});
            if (c < cells.size() && cells[c]) {
                const QPointF origin(x + Pad, y_ + Pad - first * lh);
                for (int i = first; i < first + count && i < cells[c]->lineCount(); ++i)
                    put_line(cells[c], i, origin, widths[c] - 2 * Pad, lh);
            }
            x += widths[c];
        }
        y_ += h;
    }

    QPaintDevice* device_;
    std::array<QFont, Font_Count> fonts_;
    std::vector<QFontMetricsF> metrics_;
    mutable std::array<QHash<QString, double>, Font_Count> advances_;
    mutable QHash<BlockKey, Block> blocks_;
    std::vector<std::vector<Op>> pages_;
    double y_ = Margin;
};

QColor colour(std::uint32_t rgb) { return QColor::fromRgb(rgb); }

std::vector<Cell> text_cells(const std::vector<std::string>& texts, QString (*shown)(const std::string&)) {
    std::vector<Cell> out;
    out.reserve(texts.size());
    for (const std::string& s : texts) out.push_back({shown(s), {}, false});
    return out;
}

void put_table(Layout& l, const ReportTable& t, const StringTable& texts) {
    l.heading(q(t.title), H2);
    if (t.rows.empty()) {
        l.paragraph(q(texts[66]), Body);
        return;
    }
    Table table;
    table.header = text_cells(t.headers, q);
    table.rows.reserve(t.rows.size());
    for (const auto& row : t.rows) table.rows.push_back(text_cells(row, typed));
    l.table(table);
}

void put_pairs(Layout& l, const std::vector<std::pair<std::string, std::string>>& pairs, FontId font,
               bool bold_labels) {
    Table t;
    t.font = font;
    for (const auto& [label, value] : pairs)
        t.rows.push_back({{q(label), {}, bold_labels}, {typed(value), {}, false}});
    l.table(t);
}

void put_area(Layout& l, const AreaMap& area, const std::string& title, int unit_entry,
              const StringTable& texts) {
    l.heading(q(title), H3, 80);
    Table key;
    key.font = Small;
    key.rows.push_back({{q(texts[85] + std::to_string(area.free_bytes())), {}, false},
                        {QStringLiteral("      "), colour(report::Free_Colour), false},
                        {q(texts[71]), {}, false},
                        {QStringLiteral("      "), colour(report::Shared_Colour), false},
                        {q(texts[74]), {}, false},
                        {QStringLiteral("      "), colour(report::Twice_Colour), false},
                        {q(texts[73]), {}, false}});
    l.table(key);

    Table grid;
    grid.font = Tiny;
    grid.header_font = TinyBold;
    grid.align = Qt::AlignHCenter;
    grid.widths.assign(17, (Text_Width - 24) / 16);
    grid.widths[0] = 24;
    grid.header.push_back({q(texts[89]), {}, false});
    for (int c = 0; c < 16; ++c) grid.header.push_back({QStringLiteral("+%1").arg(c), {}, false});
    for (int line = 0; line < area.size; line += 16) {
        std::vector<Cell> row{{QString::number(line), Header_Colour, true}};
        for (int b = line; b < line + 16; ++b) {
            if (b >= area.size) {
                row.push_back({});
                continue;
            }
            const ByteState state = area.state(b);
            // As many row numbers as the cell holds; the legend below names them all.
            QString rows = q(area.rows_text(b));
            const FontId f = state == ByteState::Twice ? TinyBold : Tiny;
            if (l.text_width(f, rows) > grid.widths[1] - 2 * Pad) rows = q(area.rows_text(b, 1));
            row.push_back({rows, colour(report::byte_colour(area, b)), state == ByteState::Twice});
        }
        grid.rows.push_back(std::move(row));
    }
    l.table(grid);

    if (area.users.empty()) return;
    Table legend;
    legend.header = {
        {}, {q(texts[75]), {}, false}, {q(texts[1721]), {}, false}, {q(texts[unit_entry]), {}, false}};
    for (const MapUser& u : area.users) {
        const QString bytes = u.first_byte() == u.last_byte()
                                  ? QString::number(u.first_byte())
                                  : QStringLiteral("%1\u2013%2").arg(u.first_byte()).arg(u.last_byte());
        legend.rows.push_back({{QStringLiteral("    "), colour(report::row_colour(u.row)), false},
                               {QString::number(u.row), {}, false},
                               {typed(u.mnemonic), {}, false},
                               {bytes, {}, false}});
    }
    l.table(legend);
}

Layout lay_out(const ConfigurationReport& r, const StringTable& texts, QPaintDevice* device) {
    Layout l(device);
    l.paragraph(q(r.title), H1, 0, 6);
    put_pairs(l, r.identity, Body, true);

    l.heading(q(texts[58]), H2);
    for (const report::ParameterGroup& g : r.parameters) {
        l.heading(q(g.title), H3);
        put_pairs(l, g.lines, Small, false);
    }
    put_table(l, r.devices, texts);
    put_table(l, r.access, texts);
    put_table(l, r.functions, texts);

    l.heading(q(texts[62]), H2);
    if (r.chains.empty()) l.paragraph(q(texts[66]), Body);
    for (const report::FunctionChain& c : r.chains) {
        QString text;
        for (const report::ChainStep& s : c.steps) {
            if (!text.isEmpty()) text += QStringLiteral(" \u2192 ");
            text += QString::number(s.function) + QLatin1Char(' ') + typed(s.name);
            if (!s.channel.empty()) text += QStringLiteral(", ") + typed(s.channel);
            if (!s.mnemonic.empty()) text += QStringLiteral(" (") + typed(s.mnemonic) + QLatin1Char(')');
        }
        text += QStringLiteral(" \u2192 ") +
                (c.loops_to ? q(texts[80]) + QString::number(c.loops_to) : q(texts[79]));
        l.paragraph(text, Small);
    }
    put_table(l, r.reads, texts);
    put_table(l, r.writes, texts);

    l.heading(q(texts[86]), H2);
    for (const std::string& c : r.checks) l.bullet(message(c));
    l.heading(q(texts[65]), H2);
    if (r.warnings.empty()) l.paragraph(q(texts[66]), Body);
    for (const std::string& w : r.warnings) l.bullet(message(w));
    l.heading(q(texts[1791]), H2);
    for (const std::string& line : r.timing) l.bullet(message(line));
    l.paragraph(q(texts[1794]), Body);
    for (const std::string& a : r.timing_assumptions) l.bullet(message(a));

    l.space(Page_Height);  // the data map starts on a page of its own
    l.heading(q(texts[67]), H2);
    put_area(l, r.map.read, texts[68], 76, texts);
    put_area(l, r.map.write, texts[69], 76, texts);
    put_area(l, r.map.dali, texts[70], 88, texts);
    return l;
}

void set_up(QPdfWriter& writer) {
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setResolution(72);  // one device unit is one point
}

std::string render(const ConfigurationReport& r, const StringTable& texts) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        set_up(writer);
        writer.setTitle(q(r.title));
        writer.setCreator(QStringLiteral("Varnisto ") + QString::fromLatin1(software_version));
        const Layout layout = lay_out(r, texts, &writer);
        const auto& pages = layout.pages();
        // The last page may have been opened for nothing but the space before the map.
        size_t count = pages.size();
        while (count > 1 && pages[count - 1].empty()) --count;

        QPainter p(&writer);
        const QPen rule(Rule_Colour, 0.5);
        for (size_t n = 0; n < count; ++n) {
            if (n > 0) writer.newPage();
            if (pages[n].empty()) continue;
            for (const Op& op : pages[n]) {
                switch (op.kind) {
                    case Op::Fill:
                        p.fillRect(op.rect, op.colour);
                        break;
                    case Op::Frame:
                        p.setPen(rule);
                        p.setBrush(Qt::NoBrush);
                        p.drawRect(op.rect);
                        break;
                    case Op::Text:
                        p.setPen(op.colour);
                        op.block->lineAt(op.line).draw(&p, op.origin);
                        break;
                }
            }
            p.setPen(Qt::black);
            p.setFont(layout.font(Small));
            p.drawText(QRectF(Margin, Page_Height - Margin * 0.75, Text_Width, 12), Qt::AlignHCenter,
                       QStringLiteral("%1 / %2").arg(n + 1).arg(count));
        }
    }
    const QByteArray& bytes = buffer.data();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::vector<PdfLine> lines_of(const ConfigurationReport& r, const StringTable& texts) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    set_up(writer);
    const Layout layout = lay_out(r, texts, &writer);
    std::vector<PdfLine> out;
    for (size_t n = 0; n < layout.pages().size(); ++n)
        for (const Op& op : layout.pages()[n]) {
            if (op.kind != Op::Text) continue;
            const QTextLine line = op.block->lineAt(op.line);
            const QString text = op.block->text().mid(line.textStart(), line.textLength());
            out.push_back({static_cast<int>(n), op.rect.x(), op.rect.y(), op.rect.width(), op.rect.height(),
                           text.toStdString(), line.naturalTextWidth()});
        }
    return out;
}

void quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // The offscreen platform's notes (no XDG_RUNTIME_DIR and the like) are not the user's concern.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// `work()` with a Qt application: the running one, or else one for this call only, without a
// display (varnisto-cli).
template <typename Work>
auto with_application(Work work) {
    if (QGuiApplication::instance()) return work();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    static char name[] = "varnisto-cli";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    decltype(work()) result;
    {
        QGuiApplication app(argc, argv);
        result = work();
    }
    qInstallMessageHandler(previous);
    return result;
}

}  // namespace

std::string report_pdf(const ConfigurationReport& report, const StringTable& texts) {
    return with_application([&] { return render(report, texts); });
}

std::vector<PdfLine> report_pdf_lines(const ConfigurationReport& report, const StringTable& texts) {
    return with_application([&] { return lines_of(report, texts); });
}

void write_report_pdf(const ConfigurationReport& report, const StringTable& texts,
                      const std::filesystem::path& path) {
    // Made again from the project files whenever asked for: no need to flush it.
    write_file_atomic(path, report_pdf(report, texts), Durability::Rebuildable);
}

}  // namespace varnisto
