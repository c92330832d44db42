/*
 * Gathers a project's settings, tables, checks, timing and memory maps into a ConfigurationReport,
 * then writes that as one HTML page. make_report does the reading and computing; report_html and
 * area_map_html only format what they are given, appending to a single string. Table cells stay as
 * typed in the report structure and are escaped when the HTML is written, so a value must not be
 * escaped earlier or it would show its entities. Fixed wording comes from the StringTable by entry
 * number, and row_colour ties a row's swatch to its bytes in the map.
 */
#include "report/configuration_report.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>
#include <utility>

#include "dali/dali_check.h"
#include "dali/dali_grids.h"
#include "dali/dali_table_specs.h"
#include "dali/device_table.h"
#include "dali/rule_tables.h"
#include "image/image_builder.h"
#include "image/image_inspect.h"
#include "image/project_check.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "modbus/modbus_table_specs.h"
#include "params/par_gen.h"
#include "params/par_gen_check.h"
#include "tables/conversions.h"
#include "timing/line_timing.h"
#include "util/int_text.h"
#include "util/software_version.h"
#include "util/text.h"
#include "util/utf8.h"

namespace varnisto::report {

namespace {

std::string yes_no(bool yes, const StringTable& t) { return t[yes ? 77 : 78]; }

// The four bytes as typed, in one value: a direction control in a byte is shown, not obeyed,
// so it cannot turn the bytes after it around.
std::string dotted(const std::array<std::string, 4>& bytes) {
    std::string out;
    for (const std::string& b : bytes) {
        if (!out.empty()) out += '.';
        out += report_text(b, TextKind::Message);
    }
    return out;
}

// The item a list shows for a stored index; empty when it shows none.
template <std::size_t N>
std::string list_item(const std::array<std::string_view, N>& items, int index) {
    const int shown = shown_list_index(index, static_cast<int>(N));
    return shown < 0 ? std::string() : std::string(items[static_cast<std::size_t>(shown)]);
}

std::vector<ParameterGroup> parameter_groups(const ParGen& p, const StringTable& t) {
    // With the gateway switched off its stored address is still shown, in brackets after the same
    // "no" text that yes_no uses.
    const std::string gateway =
        p.MTCPs_EN_GAT ? dotted(p.MTCPs_GAT) : t[78] + " (" + dotted(p.MTCPs_GAT) + ")";
    // The DALI time-out is left blank unless DALI_SWITCH_OFF is set, but its label stays, so the
    // group has the same lines either way.
    return {
        {trim(t[468]), {{t[405], dotted(p.MTCPs_IP)}, {t[406], dotted(p.MTCPs_SUB)}, {t[407], gateway}}},
        {trim(t[1279]),
         {{t[1280], list_item(Serial_Items, p.ModbusM_SERIAL)},
          {t[1281], list_item(Baud_Items, p.ModbusM_BAUDRATE)},
          {t[1282], list_item(Parity_Items, p.ModbusM_PARITY)},
          {t[1283], list_item(StopBits_Items, p.ModbusM_STOPBITS)},
          {t[1284], p.ModbusM_TIMEOUT},
          {t[1285], p.ModbusM_CYCLIC},
          {t[1264], yes_no(p.ModbusM_DALI_MAP, t)}}},
        {trim(t[463]),
         {{t[464], p.DALI_CONSOLE_PORT},
          {t[553], yes_no(p.DALI_SWITCH_OFF, t)},
          {t[554], p.DALI_SWITCH_OFF ? p.DALI_TIMEOUT : std::string()},
          {t[1292], yes_no(p.DALI_ENABLE_DALI_2, t)}}},
    };
}

// The titles of the columns a table shows, from `first` on (hidden columns left out).
std::vector<std::string> headers(const TableSpec& table_desc, const StringTable& t, size_t first = 0) {
    const std::vector<ColumnDef>& columns = table_desc.columns;
    std::vector<std::string> out;
    // A title entry of 0 means the column has no title. An empty string still goes in for it,
    // because leaving it out would shift the later titles against their cells.
    for (size_t c = first; c < columns.size(); ++c)
        if (!columns[c].hidden)
            out.push_back(columns[c].title_entry ? t[columns[c].title_entry] : std::string());
    return out;
}

ReportTable device_table(const DeviceTable& devices, const StringTable& t) {
    const std::vector<ColumnDef>& c = device_table_spec().columns;
    // Only three columns are shown, so their titles are picked one by one instead of through
    // headers(); the rows below must keep the same order.
    ReportTable out{t[59],
                    {t[c[Dev_Col_Device].title_entry], t[c[Dev_Col_Min_Max].title_entry],
                     t[c[Dev_Col_Recall].title_entry]},
                    {},
                    {}};
    for (int n = 0; n < DALI_Device_Count; ++n) {
        const DaliDevice& d = devices[static_cast<size_t>(n)];
        if (!d.Enabled) continue;
        // Devices have no row number of their own, so 0 stands in and keeps row_numbers as long as
        // rows.
        out.row_numbers.push_back(0);
        // Device names are consecutive string entries from 610 on, so the device at index 5 is
        // named by entry 615.
        out.rows.push_back({t[610 + n], yes_no(d.Min_Max_Value, t), d.Recall_Level});
    }
    return out;
}

ReportTable access_table(const std::vector<AccessRule>& rules, const StringTable& t) {
    ReportTable out{t[60], headers(access_table_spec(), t), {}, {}};
    // Stops at the first rule not in use, so rules after a gap are not listed. Numbers shown are
    // 1-based: index 0 is rule 1.
    for (size_t i = 0; i < rules.size() && rules[i].in_use(); ++i) {
        // Number and Enable come before the texts because Enable is a field of its own in the
        // rule; the cells have to match the column order of access_table_spec.
        std::vector<std::string> row{std::to_string(i + 1), yes_no(rules[i].Enable, t)};
        for (const std::string& text : rules[i].texts) row.push_back(text);
        out.row_numbers.push_back(static_cast<int>(i) + 1);
        out.rows.push_back(std::move(row));
    }
    return out;
}

ReportTable function_table(const std::vector<FunctionRule>& rules, const StringTable& t) {
    ReportTable out{t[61], headers(function_table_spec(), t), {}, {}};
    for (size_t i = 0; i < rules.size() && rules[i].in_use(); ++i) {
        // Unlike access rules, these have no Enable cell: the number is followed directly by the
        // texts.
        std::vector<std::string> row{std::to_string(i + 1)};
        for (const std::string& text : rules[i].texts) row.push_back(text);
        out.row_numbers.push_back(static_cast<int>(i) + 1);
        out.rows.push_back(std::move(row));
    }
    return out;
}

// The visible cells of Modbus requests in use, Enable and the other check boxes as Yes / No.
template <typename Rule>
ReportTable request_table(const std::vector<Rule>& rules, const TableSpec& table_desc, std::string title,
                          const StringTable& t) {
    const std::vector<ColumnDef>& columns = table_desc.columns;
    ReportTable out{std::move(title), headers(table_desc, t), {}, {}};
    const int used = rows_in_use(rules);
    for (int i = 0; i < used; ++i) {
        std::vector<std::string> row{std::to_string(i + 1)};
        // Column 0 is the row number, already pushed above, so the texts start at 1. The hidden
        // test is the same as in headers(); if the two differed, cells would stand under the wrong
        // titles.
        for (size_t c = 1; c < columns.size(); ++c) {
            if (columns[c].hidden) continue;
            const std::string& text = rules[static_cast<size_t>(i)].texts[c];
            row.push_back(columns[c].editor == CellEditor::CheckBox ? yes_no(is_yes_text(text), t) : text);
        }
        out.row_numbers.push_back(i + 1);
        out.rows.push_back(std::move(row));
    }
    return out;
}

std::string hex_text(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// HSV to 0xRRGGBB, h in degrees, s and v in 0..1.
std::uint32_t hsv(double h, double s, double v) {
    // c is the spread between the strongest and weakest channel, x the middle channel's share and
    // m the amount added to all three. For h 137.508, s 0.45, v 1: c is 0.45, x 0.1313 and m 0.55;
    // the third sector gives g = c and b = x, so the result is 0x8CFFAE.
    const double c = v * s;
    const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
    const double m = v - c;
    double r = 0, g = 0, b = 0;
    if (h < 60)
        r = c, g = x;
    else if (h < 120)
        r = x, g = c;
    else if (h < 180)
        g = c, b = x;
    else if (h < 240)
        g = x, b = c;
    else if (h < 300)
        r = x, b = c;
    else
        r = c, b = x;
    // Adds m before scaling and rounds to the nearest step: 0.55 gives 140.25, so 140 or 0x8C.
    // With s and v in 0..1 the result stays within one byte, which the shifts below rely on.
    auto byte = [m](double u) { return static_cast<std::uint32_t>(std::lround((u + m) * 255)); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Appends "#RRGGBB".
void append_colour(std::string& out, std::uint32_t c) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // Seven characters with no terminating zero, so the buffer must be appended by its size and
    // not as a C string.
    char buf[7] = {'#'};
    // Fills from the right: i = 0 takes the lowest four bits into buf[6], i = 5 the highest into
    // buf[1].
    for (int i = 0; i < 6; ++i) buf[6 - i] = digits[(c >> (4 * i)) & 0xFu];
    out.append(buf, sizeof buf);
}

// Whether report_text leaves `text` as it is: printable ASCII only, as most texts are.
bool plain_text(std::string_view text) {
    for (char c : text) {
        // Converted first because char may be signed: a UTF-8 byte such as 0xC3 would otherwise
        // compare as negative.
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b >= 127) return false;
    }
    return true;
}

// Appends `text` made safe inside HTML; the runs between special characters go in whole.
void append_escaped(std::string& out, std::string_view text) {
    // `run` is the start of the text not yet copied. For a<b the loop copies "a" and the entity at
    // index 1, sets run to 2, and the last append adds "b". Testing single bytes is enough in
    // UTF-8, where these five characters never occur inside a longer sequence.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            case '\'':
                entity = "&#39;";
                break;
            default:
                // Continues the for loop, not the switch, so an ordinary character stays in the
                // pending run.
                continue;
        }
        out.append(text.data() + run, i - run);
        out.append(entity);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
}

// Appends `open`, the escaped `text`, then `close`.
void append_element(std::string& out, std::string_view open, std::string_view text, std::string_view close) {
    // `open` and `close` go in unescaped, so they may hold markup only; anything from the string
    // table or the project belongs in `text`.
    out.append(open);
    append_escaped(out, text);
    out.append(close);
}

// Appends a text as the report shows it, escaped.
void append_report_text(std::string& out, std::string_view text, TextKind kind) {
    // The common case skips report_text and the string it would allocate. A false answer does not
    // mean the text will change, only that it has to be looked at.
    if (plain_text(text))
        append_escaped(out, text);
    else
        append_escaped(out, report_text(text, kind));
}

// A typed text: shown escaped, and isolated, so that a direction control in it ends with it.
void append_typed(std::string& out, std::string_view text) {
    out.append("<bdi>");
    append_report_text(out, text, TextKind::Typed);
    out.append("</bdi>");
}

// For whole sentences that may quote typed values: their direction controls come out as visible
// codes, since no <bdi> is put around the quoted part.
void append_message(std::string& out, std::string_view text) {
    append_report_text(out, text, TextKind::Message);
}

void append_number(std::string& out, long long n) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room and `ec` needs no test.
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, static_cast<std::size_t>(end - buf));
}

void append_table(std::string& html, const ReportTable& table, const StringTable& t) {
    append_element(html, "<h2>", table.title, "</h2>\n");
    // A table without rows is replaced by one line of text, without its column titles.
    if (table.rows.empty()) {
        append_element(html, "<p>", t[66], "</p>\n");
        return;
    }
    html += "<table class=\"grid\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<thead><tr>";
    for (const std::string& h : table.headers) append_element(html, "<th>", h, "</th>");
    html += "</tr></thead>\n<tbody>\n";
    for (const auto& row : table.rows) {
        html += "<tr>";
        for (const std::string& cell : row) {
            html += "<td>";
            // Cells are isolated as typed text, while titles and headers, which come from the
            // string table, are only escaped.
            append_typed(html, cell);
            html += "</td>";
        }
        html += "</tr>\n";
    }
    html += "</tbody></table>\n";
}

void append_byte_range(std::string& out, int first, int last) {
    append_number(out, first);
    // A single byte is written as one number, "5", and a longer range with a dash, "4–7".
    if (first == last) return;
    out += "\u2013";
    append_number(out, last);
}

}  // namespace

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

// Makes characters visible that would otherwise vanish or disturb the line. Bytes that are not
// valid UTF-8 and control characters become codes such as \x07 in both kinds of text; direction
// controls become codes in messages only, as typed text keeps them and relies on its <bdi>.
std::string report_text(std::string_view text, TextKind kind) {
    if (plain_text(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t n = utf8_sequence_length(text, i);
        // Decoded only for sequences of two and three bytes, which cover the code points tested
        // below. For four bytes cp keeps the lead byte, 0xF0 or above, which matches none of the
        // tests, so the sequence is copied whole.
        char32_t cp = b;
        if (n == 2) cp = (b & 0x1Fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
        if (n == 3)
            cp = (b & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
                 (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
        // Messages may keep their tabs and line breaks; in a typed text the same bytes are shown
        // as \x09 and \x0a.
        const bool line = kind == TextKind::Message && (b == '\t' || b == '\n');
        const bool direction = cp == 0x061C || cp == 0x200E || cp == 0x200F ||
                               (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
        // The longest code, a backslash, "u" and four digits, needs seven characters with its
        // terminating zero.
        char hex[8];
        if (n == 0 || (n == 1 && (b < 32 || b == 127) && !line)) {
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
            // Steps over one byte only, so that reading picks up again at the next byte even when
            // several in a row are invalid.
            i += 1;
            continue;
        }
        // U+0080 to U+009F are control characters too, but take two bytes in UTF-8, so the
        // single-byte test above does not catch them.
        if ((cp >= 0x80 && cp <= 0x9F) || (direction && kind == TextKind::Message)) {
            std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(cp));
            out += hex;
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out;
}

// Rows 1, 2 and 3 get the hues 137.508, 275.016 and 52.524 with saturations 0.45, 0.60 and 0.30.
// The colour depends on the row number alone, so the same row has the same colour wherever it is
// asked for.
std::uint32_t row_colour(int row) {
    // Neighbouring rows get far-apart hues; pale, so the row numbers stay readable.
    return hsv(std::fmod(row * 137.508, 360.0), 0.30 + 0.15 * (row % 3), 1.0);
}

std::uint32_t byte_colour(const AreaMap& area, int byte) {
    switch (area.state(byte)) {
        case ByteState::Free:
            return Free_Colour;
        case ByteState::Twice:
            return Twice_Colour;
        case ByteState::Shared:
            return Shared_Colour;
        case ByteState::Used:
            break;
    }
    // A used byte takes the colour of its first user. byte_users holds positions in area.users,
    // not row numbers, hence the second lookup; front() needs a user to be there, which the Used
    // state has to guarantee.
    return row_colour(
        area.users[static_cast<size_t>(area.byte_users[static_cast<size_t>(byte)].front())].row);
}

std::string ChainStep::text() const {
    std::string out = name;
    if (!channel.empty()) out += ", " + channel;
    if (!mnemonic.empty()) out += " (" + mnemonic + ")";
    return out;
}

// Follows each rule's "next function" so that every rule in use appears as a step exactly once. A
// chain that reaches a rule already shown stops and notes its number in loops_to. With 1 → 3 and 2
// → 3 the chains are "1, 3" and "2, back to 3".
std::vector<FunctionChain> function_chains(const std::vector<FunctionRule>& functions) {
    const int n = function_rules_in_use(functions);
    // Takes and returns 1-based rule numbers. 0 means the chain ends: the text is not an integer,
    // or names a rule outside 1..n.
    auto next_of = [&](int k) -> int {
        const auto v = parse_integer(functions[static_cast<size_t>(k - 1)][Fun_Next_Function]);
        return v && *v >= 1 && *v <= n ? static_cast<int>(*v) : 0;
    };
    // One slot more than there are rules, so rule numbers index directly; slot 0 harmlessly takes
    // the marks of rules without a next one.
    std::vector<bool> led_to(static_cast<size_t>(n + 1), false);
    for (int k = 1; k <= n; ++k) led_to[static_cast<size_t>(next_of(k))] = true;
    std::vector<int> chain_of(static_cast<size_t>(n + 1), 0);  // 1 + index of the chain showing a rule
    std::vector<FunctionChain> out;
    auto walk = [&](int start) {
        FunctionChain chain;
        const int id = static_cast<int>(out.size()) + 1;
        // Ends for any input: each turn marks a rule not shown before, and meeting a marked one
        // breaks off.
        for (int k = start; k != 0;) {
            if (chain_of[static_cast<size_t>(k)] != 0) {
                chain.loops_to = k;  // back into this chain, or into one shown before
                break;
            }
            chain_of[static_cast<size_t>(k)] = id;
            const FunctionRule& f = functions[static_cast<size_t>(k - 1)];
            // A text of blanks only counts as empty, so no stray comma or brackets appear; other
            // texts keep their spaces.
            auto unless_blank = [](const std::string& s) { return trim_view(s).empty() ? std::string() : s; };
            chain.steps.push_back(
                {k, f[Fun_Function], unless_blank(f[Fun_Channel]), unless_blank(f[Fun_Mnemonic])});
            k = next_of(k);
        }
        out.push_back(std::move(chain));
    };
    // Chains start first at the rules no other rule leads to, so each is shown from its true
    // beginning.
    for (int k = 1; k <= n; ++k)
        if (!led_to[static_cast<size_t>(k)]) walk(k);
    // What is left lies on closed loops, where every rule has a predecessor. For 1 → 2 → 1 the
    // first pass finds no start; this one walks from 1, shows 1 and 2 and sets loops_to to 1.
    for (int k = 1; k <= n; ++k)
        if (chain_of[static_cast<size_t>(k)] == 0) walk(k);
    return out;
}

ConfigurationReport make_report(const ProjectFiles& files, const std::string& conf_name,
                                const std::string& date_time, const StringTable& t) {
    return make_report(ProjectDocuments::read(files), conf_name, date_time, t);
}

ConfigurationReport make_report(const ProjectDocuments& docs, const std::string& conf_name,
                                const std::string& date_time, const StringTable& t) {
    ConfigurationReport r;
    r.title = t[50];
    // The check reads the tables and builds the image once for the whole report. A file it could
    // not read is read again here, in the report's order, so that its error stops the report.
    image::CheckReadings read;
    image::ProjectCheck check = image::check_project(docs, t, read);
    const ParGen params = read.params ? *read.params : Load_ParGen(docs.ParGen);
    if (!read.devices) read.tables.devices = read_device_table(docs.DALI_Access);
    if (!read.rules) read_rule_tables(docs.DALI2_Access, read.tables.rules);
    if (!read.modbus) Load_Modbus_Access(docs, read.tables.modbus);
    // Either the check or the reads above filled read.tables, so from here on it no longer matters
    // which. `read` has to outlive these references.
    const DeviceTable& devices = read.tables.devices;
    const RuleTables& rules = read.tables.rules;
    const ModbusTables& modbus = read.tables.modbus;

    r.identity = {{t[51], conf_name}, {t[52], date_time}, {t[53], software_version}};
    if (read.built) {
        // Size and checksum are taken from the finished image itself, so they appear only when the
        // build succeeded; otherwise the size line carries the reason it stopped.
        const image::ImageReport inspected = image::inspect_image(read.built->image);
        r.identity.emplace_back(t[54], std::to_string(inspected.size) + " " + t[56]);
        r.identity.emplace_back(t[55], hex_text(inspected.computed_checksum));
    } else {
        // The build's words quote typed values that cannot be isolated within them: their
        // direction controls are shown, not obeyed.
        r.identity.emplace_back(t[54], t[57] + report_text(check.build_stop.value_or(""), TextKind::Message));
    }

    r.parameters = parameter_groups(params, t);
    r.devices = device_table(devices, t);
    r.access = access_table(rules.access, t);
    r.functions = function_table(rules.functions, t);
    r.chains = function_chains(rules.functions);
    r.reads = request_table(modbus.read, read_table_spec(), t[63], t);
    r.writes = request_table(modbus.write, write_table_spec(), t[64], t);

    // Gives "name: failure text", or the string table's entry 87 when the check returned no
    // failure.
    auto check_line = [&t](const std::string& name, const std::optional<CheckFailure>& failure) {
        return name + ": " + (failure ? failure->text : t[87]);
    };
    r.checks.push_back(check_line(t[400], Controllo_Dati(params, t)));
    r.checks.push_back(check_line(t[600], Controllo_dati(rules, t, Get_Decimal_Separator())));
    r.checks.push_back(check_line(t[1700], Controllo_dati(modbus, t)));

    // Every warning of varnisto-cli check, in its words.
    r.warnings = std::move(check.warnings);

    const LineTiming timing = estimate_line_timing(params, modbus, rules);
    r.timing = timing_summary(timing, t);
    // The braces fix the order: warnings, then notes, both after the summary lines already in
    // r.timing.
    for (auto lines : {timing_warnings(timing, t), timing_notes(timing, t)})
        r.timing.insert(r.timing.end(), lines.begin(), lines.end());
    r.timing_assumptions = timing_assumptions(timing);

    r.map = make_data_map(modbus, rules);
    return r;
}

std::string area_map_html(const AreaMap& area, const std::string& title, int unit_entry,
                          const StringTable& t) {
    std::string html;
    append_element(html, "<h3>", title, "</h3>\n");
    // The paragraph opened here also holds the legend and is closed by the text that opens the
    // map's table, so the calls down to there must stay in this order.
    append_element(html, "<p>", t[85], "");
    append_number(html, area.free_bytes());
    html += " &nbsp; ";
    // Only the colours with a fixed meaning are explained here; the colours of used bytes differ
    // by row and are explained in the table under the map.
    for (auto [colour, entry] :
         {std::pair{Free_Colour, 71}, std::pair{Shared_Colour, 74}, std::pair{Twice_Colour, 73}}) {
        html += "<span style=\"background-color:";
        append_colour(html, colour);
        append_element(html, "\">&nbsp;&nbsp;&nbsp;&nbsp;</span> ", t[entry], " &nbsp; ");
    }
    append_element(
        html, "</p>\n<table class=\"map\" border=\"1\" cellspacing=\"0\" cellpadding=\"1\">\n<thead><tr><th>",
        t[89], "</th>");
    for (int c = 0; c < 16; ++c) {
        html += "<th>+";
        append_number(html, c);
        html += "</th>";
    }
    html += "</tr></thead>\n<tbody>\n";
    // Each row's colour once, not once for each of its bytes.
    std::vector<std::uint32_t> user_colour;
    // Runs parallel to area.users: the same position serves the map's cells here and the swatches
    // in the table below.
    user_colour.reserve(area.users.size());
    for (const MapUser& u : area.users) user_colour.push_back(row_colour(u.row));
    // The row's heading is its first byte, so byte 37 is found in row 32 under +5.
    for (int line = 0; line < area.size; line += 16) {
        html += "<tr><th>";
        append_number(html, line);
        html += "</th>";
        for (int b = line; b < line + 16; ++b) {
            // Fills up the last row when the size is no multiple of 16: an area of 40 bytes gets
            // eight empty cells after byte 39.
            if (b >= area.size) {
                html += "<td></td>";
                continue;
            }
            const ByteState state = area.state(b);
            const std::uint32_t colour =
                state == ByteState::Used
                    ? user_colour[static_cast<size_t>(area.byte_users[static_cast<size_t>(b)].front())]
                    : byte_colour(area, b);
            html += "<td align=\"center\" bgcolor=\"";
            append_colour(html, colour);
            html += "\">";
            if (state == ByteState::Twice) html += "<b>";
            html += area.rows_text(b);
            if (state == ByteState::Twice) html += "</b>";
            html += "</td>";
        }
        html += "</tr>\n";
    }
    html += "</tbody></table>\n";
    // With no users there is nothing to explain, so the second table is left out.
    if (area.users.empty()) return html;
    append_element(
        html,
        "<table class=\"grid\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<thead><tr><th></th><th>",
        t[75], "</th><th>");
    append_element(html, "", t[1721], "</th><th>");
    // The last heading depends on the area, which is why the caller passes its entry: report_html
    // gives 76 for the read and write maps and 88 for the DALI map.
    append_element(html, "", t[unit_entry], "</th></tr></thead>\n<tbody>\n");
    for (size_t i = 0; i < area.users.size(); ++i) {
        const MapUser& u = area.users[i];
        html += "<tr><td bgcolor=\"";
        append_colour(html, user_colour[i]);
        html += "\">&nbsp;&nbsp;&nbsp;</td><td>";
        append_number(html, u.row);
        html += "</td><td>";
        append_typed(html, u.mnemonic);
        html += "</td><td>";
        append_byte_range(html, u.first_byte(), u.last_byte());
        html += "</td></tr>\n";
    }
    html += "</tbody></table>\n";
    return html;
}

std::string report_html(const ConfigurationReport& r, const StringTable& t) {
    std::string html;
    // Reserves 1 MiB at once to save repeated copying as the page grows; a longer page still
    // works.
    html.reserve(1 << 20);
    append_element(html, "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>", r.title,
                   "</title>\n");
    html +=
        "<style>\nbody { font-family: 'DejaVu Sans', sans-serif; font-size: 8pt; }\n"
        "h1 { font-size: 16pt; } h2 { font-size: 12pt; margin-top: 14px; } h3 { font-size: 10pt; }\n"
        "table { border-collapse: collapse; margin-bottom: 6px; }\n"
        "th, td { border: 1px solid #999999; padding: 1px 3px; }\n"
        "th { background-color: #E8E8E8; }\n"
        "table.grid td, table.grid th { font-size: 7pt; }\n"
        "table.map td, table.map th { font-size: 6pt; width: 5.5%; }\n"
        "</style></head><body>\n";
    append_element(html, "<h1>", r.title, "</h1>\n<table border=\"0\" cellpadding=\"2\">\n");
    for (const auto& [label, value] : r.identity) {
        append_element(html, "<tr><td><b>", label, "</b></td><td>");
        // Identity and parameter values may be typed text and are isolated; their labels come from
        // the string table and are only escaped.
        append_typed(html, value);
        html += "</td></tr>\n";
    }
    html += "</table>\n";

    append_element(html, "<h2>", t[58], "</h2>\n");
    for (const ParameterGroup& g : r.parameters) {
        append_element(html, "<h3>", g.title,
                       "</h3>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
        for (const auto& [label, value] : g.lines) {
            append_element(html, "<tr><td>", label, "</td><td>");
            append_typed(html, value);
            html += "</td></tr>\n";
        }
        html += "</table>\n";
    }

    append_table(html, r.devices, t);
    append_table(html, r.access, t);
    append_table(html, r.functions, t);
    append_element(html, "<h2>", t[62], "</h2>\n");
    if (r.chains.empty()) append_element(html, "<p>", t[66], "</p>\n");
    for (const FunctionChain& c : r.chains) {
        html += "<p>";
        for (size_t i = 0; i < c.steps.size(); ++i) {
            if (i > 0) html += " &rarr; ";
            // The parts are written one by one instead of through ChainStep::text, so each gets
            // its own isolation and a direction control in the name cannot reorder the channel or
            // mnemonic.
            const ChainStep& s = c.steps[i];
            html += "<b>";
            append_number(html, s.function);
            html += "</b> ";
            append_typed(html, s.name);
            if (!s.channel.empty()) {
                html += ", ";
                append_typed(html, s.channel);
            }
            if (!s.mnemonic.empty()) {
                html += " (";
                append_typed(html, s.mnemonic);
                html += ")";
            }
        }
        html += " &rarr; ";
        // Rule numbers start at 1, so 0 can mean that the chain simply ends.
        if (c.loops_to) {
            append_element(html, "", t[80], "<b>");
            append_number(html, c.loops_to);
            html += "</b>";
        } else {
            append_escaped(html, t[79]);
        }
        html += "</p>\n";
    }
    append_table(html, r.reads, t);
    append_table(html, r.writes, t);

    // Writes the items only; the <ul> around them is the caller's to open and close.
    auto list_items = [&html](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            html += "<li>";
            append_message(html, line);
            html += "</li>\n";
        }
    };
    append_element(html, "<h2>", t[86], "</h2>\n<ul>\n");
    list_items(r.checks);
    append_element(html, "</ul>\n<h2>", t[65], "</h2>\n");
    // An empty list is replaced by the same text an empty table gets, so the heading never stands
    // alone.
    if (r.warnings.empty()) {
        append_element(html, "<p>", t[66], "</p>\n");
    } else {
        html += "<ul>\n";
        list_items(r.warnings);
        html += "</ul>\n";
    }

    append_element(html, "<h2>", t[1791], "</h2>\n<ul>\n");
    list_items(r.timing);
    append_element(html, "</ul>\n<p>", t[1794], "</p>\n<ul>\n");
    list_items(r.timing_assumptions);
    html += "</ul>\n";

    // The maps start on a new page when the report is printed.
    append_element(html, "<h2 style=\"page-break-before: always\">", t[67], "</h2>\n");
    html += area_map_html(r.map.read, t[68], 76, t);
    html += area_map_html(r.map.write, t[69], 76, t);
    html += area_map_html(r.map.dali, t[70], 88, t);
    html += "</body></html>\n";
    return html;
}

}  // namespace varnisto::report
