#include "dali/dali_table_specs.h"

#include <algorithm>

#include "dali/dali_check.h"
#include "dali/dali_grids.h"
#include "dali/function_references.h"
#include "formats/project_files.h"
#include "tables/project_tables.h"
#include "util/text.h"

namespace varnisto {

namespace {

using Cells = std::vector<std::string>;

template <typename List>
std::vector<std::string> to_items(const List& list) {
    return {list.begin(), list.end()};
}

// ---- device table ----

// Its file keeps each value in an element `DALI_ID_DEVICE_<n><suffix>`; a spreadsheet names
// the column by that element name without the device number, and row k is device k.
std::string device_element(dali_access::DeviceElement e) {
    std::string_view prefix = dali_access::Device_Prefix;
    prefix.remove_suffix(1);  // the "_" before the number
    std::string name(prefix);
    name.append(dali_access::Device_Suffixes[e]);
    return name;
}

std::vector<ColumnDef> device_spec_columns() {
    const std::vector<std::string> yes_no = {std::string(dali_access::Yes_Text),
                                             std::string(dali_access::No_Text)};
    std::vector<ColumnDef> c(Device_Column_Count);
    c[Dev_Col_Device] = column_def("", 758, 0, 200, CellEditor::Text);
    c[Dev_Col_Device].read_only = true;
    c[Dev_Col_Enabled] = column_def("", 759, 0, 90, CellEditor::CheckBox);
    c[Dev_Col_Enabled].element = device_element(dali_access::Enabled);
    c[Dev_Col_Enabled].key = true;
    c[Dev_Col_Enabled].missing_text = std::string(dali_access::yes_no(false));
    c[Dev_Col_Enabled].allowed = yes_no;
    c[Dev_Col_Min_Max] = column_def("", 762, 0, 90, CellEditor::CheckBox);
    c[Dev_Col_Min_Max].element = device_element(dali_access::Min_Max_Value);
    c[Dev_Col_Min_Max].missing_text = std::string(dali_access::yes_no(Default_Min_Max_Value));
    c[Dev_Col_Min_Max].allowed = yes_no;
    c[Dev_Col_Recall] =
        column_def("", 763, 0, 190, CellEditor::List, std::nullopt, to_items(Recall_Level_Names));
    c[Dev_Col_Recall].element = device_element(dali_access::Recall_Level);
    c[Dev_Col_Recall].missing_text = std::string(Default_Recall_Level);
    c[Dev_Col_Recall].allowed = to_items(Recall_Level_Names);
    c[Dev_Col_Dimming] = column_def("", 761, 0, 90, CellEditor::Text);
    c[Dev_Col_Dimming].hidden = true;
    c[Dev_Col_Dimming].read_only = true;
    return c;
}

// The Dimming Mode, which the dialog neither shows (its grid column stays "Normal") nor
// keeps, and the build honours.
std::vector<ColumnDef> device_exchange_only() {
    ColumnDef c = column_def("", 761, 0, 0, CellEditor::Text);
    c.element = device_element(dali_access::Dimming_Mode);
    c.missing_text = std::string(Default_Dimming_Mode);
    for (const dali_access::TextFlag& m : dali_access::dimming_modes) c.allowed.emplace_back(m.text);
    return {c};
}

enum DeviceCell { Dc_Enabled, Dc_Min_Max, Dc_Recall, Dc_Dimming };

Cells device_row(const ProjectTables& t, int row) {
    const DaliDevice& d = t.devices.at(static_cast<size_t>(row));
    return {std::string(dali_access::yes_no(d.Enabled)), std::string(dali_access::yes_no(d.Min_Max_Value)),
            d.Recall_Level, d.Dimming_Mode};
}

void set_device_row(ProjectTables& t, int row, const Cells& cells) {
    DaliDevice& d = t.devices.at(static_cast<size_t>(row));
    d.Enabled = dali_access::is_yes(cells[Dc_Enabled]);
    d.Min_Max_Value = dali_access::is_yes(cells[Dc_Min_Max]);
    d.Recall_Level = cells[Dc_Recall];
    d.Dimming_Mode = cells[Dc_Dimming];
}

TableSpec make_device_spec() {
    TableSpec table_desc{TableId::Devices,
                         "devices",
                         DALI_Device_Count,
                         device_spec_columns(),
                         std::nullopt,
                         [](Grid& g, const ProjectTables& t) { fill_device_grid(g, t.devices); },
                         [](const Grid& g, ProjectTables& t) { t.devices = collect_device_grid(g); },
                         [](const std::filesystem::path& folder, ProjectTables& t) {
                             t.devices = read_device_table(ProjectFiles::in_folder(folder).DALI_Access_File);
                             return false;
                         },
                         [](const std::filesystem::path& folder, const ProjectTables& t) {
                             write_device_table(t.devices, ProjectFiles::in_folder(folder).DALI_Access_File,
                                                DimmingModes::Kept);
                         },
                         nullptr,
                         [](const ProjectTables&) { return 0; },
                         [](const ProjectTables&) { return DALI_Device_Count; },
                         device_row,
                         set_device_row,
                         [](ProjectTables& t) { t.devices = default_device_table(); },
                         [](const ProjectTables& t, int row) {
                             return t.devices.at(static_cast<size_t>(row)) != DaliDevice{};
                         }};
    // Row k is DALI short address k: a sorted spreadsheet still puts each device in its place.
    table_desc.row_key = {Device_Address_Column, 0, true};
    table_desc.exchange_only = device_exchange_only();
    return table_desc;
}

// ---- the two rule tables of DALI2_Access.xml ----

bool load_rules(const std::filesystem::path& folder, ProjectTables& t) {
    t.rules = RuleTables{};
    return read_rule_tables(ProjectFiles::in_folder(folder).DALI2_Access_File, t.rules).has_surplus();
}

void save_rules(const std::filesystem::path& folder, const ProjectTables& t) {
    write_rule_tables(t.rules, ProjectFiles::in_folder(folder).DALI2_Access_File);
}

std::optional<CellFailure> cell_failure(const std::optional<CheckFailure>& failure) {
    if (!failure) return std::nullopt;
    return CellFailure{failure->row - 1, failure->column - 1, failure->text};
}

std::vector<ColumnDef> access_spec_columns() {
    using N = dali2_access::AccessRuleNames;
    std::vector<ColumnDef> c(Access_Column_Count);
    c[0] = column_def("", 2500, 0, 40, CellEditor::Text);
    c[Acc_Enable] = column_def(N::names[N::Enable], 2501, 2515, 50, CellEditor::CheckBox, Colour_Enable);
    c[Acc_Enable].missing_text = std::string(dali2_access::yes_no(dali2_access::Default_Enable));
    c[Acc_Enable].allowed = {std::string(dali2_access::Yes_Text), std::string(dali2_access::No_Text)};
    auto set = [&](AccessColumn t, auto... args) {
        c[t] = column_def(N::names[access_attribute(t)], args...);
    };
    set(Acc_DeviceSensor, 2502, 2516, 80, CellEditor::List, Colour_Request, to_items(DevSen));
    c[Acc_DeviceSensor].key = true;
    set(Acc_Type, 2503, 2517, 120, CellEditor::List, Colour_Request);
    // Its list follows Dev/Sen.
    c[Acc_Type].list_provider = [](const Grid& grid, int row) {
        return texts_of(dali2_access::grid_types(grid.text(row, Acc_DeviceSensor)));
    };
    set(Acc_ChannelNumber, 2504, 2518, 80, CellEditor::Text, Colour_Request);
    set(Acc_Instance, 2505, 2519, 60, CellEditor::Text, Colour_Request);
    set(Acc_Command, 2510, 2524, 70, CellEditor::Text, Colour_Timing);
    set(Acc_TimeSend, 2507, 2521, 70, CellEditor::Text, Colour_Timing);
    set(Acc_TimeOut, 2508, 2522, 70, CellEditor::Text, Colour_Timing);
    set(Acc_Function, 2513, 2527, 70, CellEditor::List,
        Colour_Function);  // its list is built by Compile_Function
    set(Acc_Position, 2509, 2523, 70, CellEditor::Text, Colour_Place);
    set(Acc_NumBytes, 2558, 2559, 70, CellEditor::List, Colour_Place, to_items(NumBytes));
    set(Acc_Mnemonic, 2514, 2528, 130, CellEditor::Text, Colour_White);
    return c;
}

// The access rule's Event, which the dialog neither shows nor keeps and the build reads.
std::vector<ColumnDef> access_exchange_only() {
    using N = dali2_access::AccessRuleNames;
    return {column_def(N::names[N::Event], 0, 0, 0, CellEditor::Text)};
}

Cells access_row(const ProjectTables& t, int row) {
    const AccessRule& r = t.rules.access.at(static_cast<size_t>(row));
    Cells cells{std::string(dali2_access::yes_no(r.Enable))};
    cells.insert(cells.end(), r.texts.begin(), r.texts.end());
    cells.push_back(r.Event);
    return cells;
}

void set_access_row(ProjectTables& t, int row, const Cells& cells) {
    AccessRule& r = t.rules.access.at(static_cast<size_t>(row));
    r.Enable = cells[0] == dali2_access::Yes_Text;
    std::copy_n(cells.begin() + 1, Access_Text_Count, r.texts.begin());
    r.Event = cells[1 + Access_Text_Count];
}

// The access rules' check asks of the function rules only how many are in use; rules that
// pass every test stand in for them, so a fault of the function table hides none of these.
std::optional<CellFailure> check_access(const ProjectTables& t, const StringTable& texts, char separator) {
    RuleTables rules;
    rules.access = t.rules.access;
    FunctionRule passing;
    passing[Fun_Function] = std::string(Function_Names[0]);
    passing[Fun_Condition] = std::string(Condition_Names[0]);
    passing[Fun_Value] = std::string("0");
    const int n = function_rules_in_use(t.rules.functions);
    std::fill_n(rules.functions.begin(), n, passing);
    return cell_failure(Controllo_dati(rules, texts, separator));
}

template <typename Rule>
int used(const std::vector<Rule>& rules) {
    int n = 0;
    while (n < static_cast<int>(rules.size()) && rules[static_cast<size_t>(n)].in_use()) ++n;
    return n;
}

const RepeatSpec access_repeat{
    Text_Repeat_Channel_Step,
    [](const ProjectTables& t, int first, int count) { return block_length(t.rules.access, first, count); },
    [](ProjectTables& t, const RepeatRequest& q, const StringTable& texts) {
        return repeat_rows(t.rules.access, q, texts);
    }};

TableSpec make_access_spec() {
    TableSpec table_desc{
        TableId::Access,
        "access",
        Access_Rule_Count,
        access_spec_columns(),
        RowRule{true, ColumnScope::All, true},
        [](Grid& g, const ProjectTables& t) { fill_access_grid(g, t.rules.access); },
        [](const Grid& g, ProjectTables& t) { t.rules.access = collect_access_grid(g); },
        load_rules,
        save_rules,
        check_access,
        [](const ProjectTables& t) { return first_gap_row(t.rules.access); },
        [](const ProjectTables& t) { return used(t.rules.access); },
        access_row,
        set_access_row,
        [](ProjectTables& t) { t.rules.access = RuleTables{}.access; },
        [](const ProjectTables& t, int row) { return t.rules.access.at(static_cast<size_t>(row)).in_use(); }};
    table_desc.exchange_only = access_exchange_only();
    table_desc.repeat = &access_repeat;
    return table_desc;
}

std::vector<ColumnDef> function_spec_columns() {
    std::vector<ColumnDef> c(Function_Column_Count);
    using N = dali2_access::FunctionRuleNames;
    c[0] = column_def("", 2539, 0, 40, CellEditor::Text);
    auto set = [&](FunctionColumn t, auto... args) {
        c[t] = column_def(N::names[function_attribute(t)], args...);
    };
    set(Fun_Function, 2540, 2545, 140, CellEditor::List, Colour_Request, to_items(Function_Names));
    c[Fun_Function].key = true;
    set(Fun_Condition, 2541, 2546, 140, CellEditor::List, Colour_Timing, to_items(Condition_Names));
    set(Fun_Value, 2542, 2547, 140, CellEditor::EditableList, Colour_Timing, to_items(Event_Names));
    set(Fun_Channel, 2560, 2562, 140, CellEditor::List, Colour_Target, Channel_Names());
    set(Fun_Val, 2561, 2563, 140, CellEditor::Text, Colour_Target);
    set(Fun_Next_Function, 2543, 2548, 140, CellEditor::Text, Colour_Enable);
    set(Fun_Mnemonic, 2544, 2549, 200, CellEditor::Text, std::nullopt);
    return c;
}

// Function rules are checked first and alone: the access rules do not count.
std::optional<CellFailure> check_functions(const ProjectTables& t, const StringTable& texts, char separator) {
    RuleTables rules;
    rules.functions = t.rules.functions;
    return cell_failure(Controllo_dati(rules, texts, separator));
}

// Access rules and functions name function rows by number: they follow the rows.
const RowReferences function_references{
    [](const TableGrids& g, const RowMoves& moves, const StringTable& texts) {
        const Grid* functions = g[TableId::Functions];
        return functions ? lost_function_references(g[TableId::Access], *functions, moves, texts)
                         : std::string();
    },
    [](TableGrids& g, const RowMoves& moves) {
        if (Grid* functions = g[TableId::Functions])
            follow_function_moves(g[TableId::Access], *functions, moves);
    },
    [](const ProjectTables& t, const StringTable& texts) {
        return reference_past_last_function(t.rules, texts);
    }};

TableSpec make_function_spec() {
    return {TableId::Functions,
            "functions",
            Function_Rule_Count,
            function_spec_columns(),
            RowRule{false, ColumnScope::Visible, false},
            [](Grid& g, const ProjectTables& t) { fill_function_grid(g, t.rules.functions); },
            [](const Grid& g, ProjectTables& t) { t.rules.functions = collect_function_grid(g); },
            load_rules,
            save_rules,
            check_functions,
            [](const ProjectTables& t) { return first_gap_row(t.rules.functions); },
            [](const ProjectTables& t) { return used(t.rules.functions); },
            [](const ProjectTables& t, int row) {
                const FunctionRule& r = t.rules.functions.at(static_cast<size_t>(row));
                return Cells(r.texts.begin(), r.texts.end());
            },
            [](ProjectTables& t, int row, const Cells& cells) {
                std::copy(cells.begin(), cells.end(),
                          t.rules.functions.at(static_cast<size_t>(row)).texts.begin());
            },
            [](ProjectTables& t) { t.rules.functions = RuleTables{}.functions; },
            [](const ProjectTables& t, int row) {
                return t.rules.functions.at(static_cast<size_t>(row)).in_use();
            },
            &function_references};
}

}  // namespace

const TableSpec& device_table_spec() {
    static const TableSpec table_desc = make_device_spec();
    return table_desc;
}

const TableSpec& access_table_spec() {
    static const TableSpec table_desc = make_access_spec();
    return table_desc;
}

const TableSpec& function_table_spec() {
    static const TableSpec table_desc = make_function_spec();
    return table_desc;
}

// The grid helpers of dali_grids.h, over the descriptions.

Grid make_device_grid() { return device_table_spec().make_grid(); }

Grid make_access_grid() { return access_table_spec().make_grid(); }

Grid make_function_grid() { return function_table_spec().make_grid(); }

void set_dali_grid_texts(Grid& devices, Grid& access, Grid& functions, const StringTable& texts) {
    set_grid_titles(devices, device_table_spec().columns, texts);
    for (int n = 0; n < DALI_Device_Count; ++n) devices.set_text(n + 1, Dev_Col_Device, texts[610 + n]);
    set_grid_titles(access, access_table_spec().columns, texts);
    set_grid_titles(functions, function_table_spec().columns, texts);
}

}  // namespace varnisto
