#include "dali/dali_grids.h"

#include "util/text.h"

namespace varnisto {

namespace {

template <typename List>
std::vector<std::string> to_items(const List& list) {
    return {list.begin(), list.end()};
}

std::vector<ColumnDef> make_device_columns() {
    std::vector<ColumnDef> c(Device_Column_Count);
    c[Dev_Col_Device] = column_def("", 758, 0, 200, CellEditor::Text);
    c[Dev_Col_Device].read_only = true;
    c[Dev_Col_Enabled] = column_def("", 759, 0, 90, CellEditor::CheckBox);
    c[Dev_Col_Min_Max] = column_def("", 762, 0, 90, CellEditor::CheckBox);
    c[Dev_Col_Recall] =
        column_def("", 763, 0, 190, CellEditor::List, std::nullopt, to_items(Recall_Level_Names));
    c[Dev_Col_Dimming] = column_def("", 761, 0, 90, CellEditor::Text);
    c[Dev_Col_Dimming].hidden = true;
    c[Dev_Col_Dimming].read_only = true;
    return c;
}

std::vector<ColumnDef> make_access_columns() {
    using N = dali2_access::AccessRuleNames;
    std::vector<ColumnDef> c(Access_Column_Count);
    c[0] = column_def("", 2500, 0, 40, CellEditor::Text);
    c[Access_Col_Enable] =
        column_def(N::names[N::Enable], 2501, 2515, 50, CellEditor::CheckBox, Colour_Enable);
    auto set = [&](AccessText t, auto... args) {
        c[access_column(t)] = column_def(N::names[access_attribute(t)], args...);
    };
    set(Acc_DeviceSensor, 2502, 2516, 80, CellEditor::List, Colour_Request, to_items(DevSen));
    set(Acc_Type, 2503, 2517, 120, CellEditor::List, Colour_Request);  // its list follows Dev/Sen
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

std::vector<ColumnDef> make_function_columns() {
    std::vector<ColumnDef> c(Function_Column_Count);
    using N = dali2_access::FunctionRuleNames;
    c[0] = column_def("", 2539, 0, 40, CellEditor::Text);
    auto set = [&](FunctionText t, auto... args) {
        c[function_column(t)] = column_def(N::names[function_attribute(t)], args...);
    };
    set(Fun_Function, 2540, 2545, 140, CellEditor::List, Colour_Request, to_items(Function_Names));
    set(Fun_Condition, 2541, 2546, 140, CellEditor::List, Colour_Timing, to_items(Condition_Names));
    set(Fun_Value, 2542, 2547, 140, CellEditor::EditableList, Colour_Timing, to_items(Event_Names));
    set(Fun_Channel, 2560, 2562, 140, CellEditor::List, Colour_Target, Channel_Names());
    set(Fun_Val, 2561, 2563, 140, CellEditor::Text, Colour_Target);
    set(Fun_Next_Function, 2543, 2548, 140, CellEditor::Text, Colour_Enable);
    set(Fun_Mnemonic, 2544, 2549, 200, CellEditor::Text, std::nullopt);
    return c;
}

}  // namespace

std::span<const ColumnDef> device_columns() {
    static const std::vector<ColumnDef> c = make_device_columns();
    return c;
}

std::span<const ColumnDef> access_columns() {
    static const std::vector<ColumnDef> c = make_access_columns();
    return c;
}

std::span<const ColumnDef> function_columns() {
    static const std::vector<ColumnDef> c = make_function_columns();
    return c;
}

Grid make_device_grid() { return make_grid(DALI_Device_Count, device_columns()); }

Grid make_access_grid() {
    Grid g = make_grid(Access_Rule_Count, access_columns());
    g.column(access_column(Acc_Type)).list_provider = [](const Grid& grid, int row) {
        return texts_of(dali2_access::grid_types(grid.text(row, access_column(Acc_DeviceSensor))));
    };
    fill_access_grid(g, std::vector<AccessRule>(Access_Rule_Count));
    return g;
}

Grid make_function_grid() { return make_grid(Function_Rule_Count, function_columns()); }

void set_dali_grid_texts(Grid& devices, Grid& access, Grid& functions, const StringTable& texts) {
    set_grid_titles(devices, device_columns(), texts);
    for (int n = 0; n < DALI_Device_Count; ++n) devices.set_text(n + 1, Dev_Col_Device, texts[610 + n]);
    set_grid_titles(access, access_columns(), texts);
    set_grid_titles(functions, function_columns(), texts);
}

void fill_device_grid(Grid& grid, const DeviceTable& table) {
    for (int n = 0; n < DALI_Device_Count; ++n) {
        const DaliDevice& d = table[static_cast<size_t>(n)];
        grid.set_text(n + 1, Dev_Col_Enabled, d.Enabled ? "Y" : "N");
        grid.set_text(n + 1, Dev_Col_Min_Max, d.Min_Max_Value ? "Y" : "N");
        grid.set_text(n + 1, Dev_Col_Recall, d.Recall_Level);
        grid.set_text(n + 1, Dev_Col_Dimming, std::string(Default_Dimming_Mode));
    }
}

DeviceTable collect_device_grid(const Grid& grid) {
    DeviceTable table;
    for (int n = 0; n < DALI_Device_Count; ++n) {
        DaliDevice& d = table[static_cast<size_t>(n)];
        d.Enabled = is_yes_text(grid.text(n + 1, Dev_Col_Enabled));
        d.Min_Max_Value = is_yes_text(grid.text(n + 1, Dev_Col_Min_Max));
        d.Recall_Level = grid.text(n + 1, Dev_Col_Recall);
        d.Dimming_Mode = grid.text(n + 1, Dev_Col_Dimming);
    }
    return table;
}

void fill_access_grid(Grid& grid, const std::vector<AccessRule>& rules) {
    grid.number_rows();
    for (int r = 1; r <= grid.data_rows(); ++r) {
        const AccessRule blank;
        const AccessRule& rule =
            static_cast<size_t>(r - 1) < rules.size() ? rules[static_cast<size_t>(r - 1)] : blank;
        GridCell& en = grid.cell(r, Access_Col_Enable);
        en.has_check = true;
        en.checked = rule.Enable;
        en.text.clear();
        en.read_only = false;
        for (int t = 0; t < Access_Text_Count; ++t) {
            GridCell& c = grid.cell(r, access_column(static_cast<AccessText>(t)));
            c.text = rule.texts[static_cast<size_t>(t)];
            c.read_only = false;
        }
    }
}

void fill_function_grid(Grid& grid, const std::vector<FunctionRule>& rules) {
    grid.number_rows();
    for (int r = 1; r <= grid.data_rows(); ++r) {
        const FunctionRule blank;
        const FunctionRule& rule =
            static_cast<size_t>(r - 1) < rules.size() ? rules[static_cast<size_t>(r - 1)] : blank;
        for (int t = 0; t < Function_Text_Count; ++t) {
            GridCell& c = grid.cell(r, function_column(static_cast<FunctionText>(t)));
            c.text = rule.texts[static_cast<size_t>(t)];
            c.read_only = false;
        }
    }
}

std::vector<AccessRule> collect_access_grid(const Grid& grid) {
    std::vector<AccessRule> rules(static_cast<size_t>(grid.data_rows()));
    for (int r = 1; r <= grid.data_rows(); ++r) {
        AccessRule& rule = rules[static_cast<size_t>(r - 1)];
        rule.Enable = grid.cell(r, Access_Col_Enable).checked;
        for (int t = 0; t < Access_Text_Count; ++t)
            rule.texts[static_cast<size_t>(t)] = grid.text(r, access_column(static_cast<AccessText>(t)));
    }
    return rules;
}

std::vector<FunctionRule> collect_function_grid(const Grid& grid) {
    std::vector<FunctionRule> rules(static_cast<size_t>(grid.data_rows()));
    for (int r = 1; r <= grid.data_rows(); ++r) {
        FunctionRule& rule = rules[static_cast<size_t>(r - 1)];
        for (int t = 0; t < Function_Text_Count; ++t)
            rule.texts[static_cast<size_t>(t)] = grid.text(r, function_column(static_cast<FunctionText>(t)));
    }
    return rules;
}

void SetConditionOnEvent(std::string_view event, Grid& functions, int row) {
    if (!functions.valid_cell(row, 0)) return;
    if (auto c = condition_for_event(event))
        functions.set_text(row, function_column(Fun_Condition), std::string(*c));
}

void Compile_Function(const Grid& functions, Grid& access) {
    access.column(access_column(Acc_Function)).items = Compile_Function(collect_function_grid(functions));
}

}  // namespace varnisto
