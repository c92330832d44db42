#include "dali/dali_grids.h"

#include "util/text.h"

namespace varnisto {

namespace {

template <size_t N>
std::vector<std::string> to_items(const std::array<std::string_view, N>& list) {
    return {list.begin(), list.end()};
}

GridColumn column(int width, CellEditor editor, std::optional<std::uint32_t> background = std::nullopt) {
    GridColumn c;
    c.width = width;
    c.editor = editor;
    c.background = background;
    return c;
}

}  // namespace

Grid make_device_grid() {
    std::vector<GridColumn> cols(Device_Column_Count);
    cols[Dev_Col_Device] = column(200, CellEditor::Text);
    cols[Dev_Col_Device].read_only = true;
    cols[Dev_Col_Enabled] = column(90, CellEditor::CheckBox);
    cols[Dev_Col_Min_Max] = column(90, CellEditor::CheckBox);
    cols[Dev_Col_Recall] = column(190, CellEditor::List);
    cols[Dev_Col_Recall].items = to_items(Recall_Level_Names);
    cols[Dev_Col_Dimming] = column(90, CellEditor::Text);
    cols[Dev_Col_Dimming].hidden = true;
    cols[Dev_Col_Dimming].read_only = true;
    return Grid(DALI_Device_Count, std::move(cols));
}

Grid make_access_grid() {
    std::vector<GridColumn> cols(Access_Column_Count);
    cols[0] = column(40, CellEditor::Text);
    cols[Access_Col_Enable] = column(50, CellEditor::CheckBox, 0xFFD8B0);
    cols[access_column(Acc_DeviceSensor)] = column(80, CellEditor::List, 0xE0FAFE);
    cols[access_column(Acc_DeviceSensor)].items = to_items(DevSen);
    cols[access_column(Acc_Type)] = column(120, CellEditor::List, 0xE0FAFE);
    cols[access_column(Acc_Type)].list_provider = [](const Grid& g, int row) -> std::vector<std::string> {
        const std::string& devsen = g.text(row, access_column(Acc_DeviceSensor));
        if (devsen == DevSen[1]) return to_items(SenType);
        if (devsen == DevSen[0]) return to_items(DevType);
        return {};
    };
    cols[access_column(Acc_ChannelNumber)] = column(80, CellEditor::Text, 0xE0FAFE);
    cols[access_column(Acc_Instance)] = column(60, CellEditor::Text, 0xE0FAFE);
    cols[access_column(Acc_Command)] = column(70, CellEditor::Text, 0xA8FFA8);
    cols[access_column(Acc_TimeSend)] = column(70, CellEditor::Text, 0xA8FFA8);
    cols[access_column(Acc_TimeOut)] = column(70, CellEditor::Text, 0xA8FFA8);
    cols[access_column(Acc_Function)] = column(70, CellEditor::List, 0xD5D5FF);
    cols[access_column(Acc_Position)] = column(70, CellEditor::Text, 0xFCD6F4);
    cols[access_column(Acc_NumBytes)] = column(70, CellEditor::List, 0xFCD6F4);
    cols[access_column(Acc_NumBytes)].items = to_items(NumBytes);
    cols[access_column(Acc_Mnemonic)] = column(130, CellEditor::Text, 0xFFFFFF);
    Grid g(Access_Rule_Count, std::move(cols));
    fill_access_grid(g, std::vector<AccessRule>(Access_Rule_Count));
    return g;
}

Grid make_function_grid() {
    std::vector<GridColumn> cols(Function_Column_Count);
    cols[0] = column(40, CellEditor::Text);
    cols[function_column(Fun_Function)] = column(140, CellEditor::List, 0xE0FAFE);
    cols[function_column(Fun_Function)].items = to_items(Function_Names);
    cols[function_column(Fun_Condition)] = column(140, CellEditor::List, 0xA8FFA8);
    cols[function_column(Fun_Condition)].items = to_items(Condition_Names);
    cols[function_column(Fun_Value)] = column(140, CellEditor::EditableList, 0xA8FFA8);
    cols[function_column(Fun_Value)].items = to_items(Event_Names);
    cols[function_column(Fun_Channel)] = column(140, CellEditor::List, 0xFFFFA8);
    cols[function_column(Fun_Channel)].items = Channel_Names();
    cols[function_column(Fun_Val)] = column(140, CellEditor::Text, 0xFFFFA8);
    cols[function_column(Fun_Next_Function)] = column(140, CellEditor::Text, 0xFFD8B0);
    cols[function_column(Fun_Mnemonic)] = column(200, CellEditor::Text);
    return Grid(Function_Rule_Count, std::move(cols));
}

void set_dali_grid_texts(Grid& devices, Grid& access, Grid& functions, const StringTable& texts) {
    devices.column(Dev_Col_Device).title = texts[758];
    devices.column(Dev_Col_Enabled).title = texts[759];
    devices.column(Dev_Col_Min_Max).title = texts[762];
    devices.column(Dev_Col_Recall).title = texts[763];
    devices.column(Dev_Col_Dimming).title = texts[761];
    for (int n = 0; n < DALI_Device_Count; ++n) devices.set_text(n + 1, Dev_Col_Device, texts[610 + n]);

    static constexpr int access_titles[Access_Column_Count] = {2500, 2501, 2502, 2503, 2504, 2505, 2510,
                                                               2507, 2508, 2513, 2509, 2558, 2514};
    static constexpr int access_hints[Access_Column_Count - 1] = {2515, 2516, 2517, 2518, 2519, 2524,
                                                                  2521, 2522, 2527, 2523, 2559, 2528};
    for (int c = 0; c < Access_Column_Count; ++c) {
        access.column(c).title = texts[access_titles[c]];
        if (c >= 1) access.column(c).hint = texts[access_hints[c - 1]];
    }
    static constexpr int function_titles[Function_Column_Count] = {2539, 2540, 2541, 2542, 2560, 2561, 2543, 2544};
    static constexpr int function_hints[Function_Column_Count - 1] = {2545, 2546, 2547, 2562, 2563, 2548, 2549};
    for (int c = 0; c < Function_Column_Count; ++c) {
        functions.column(c).title = texts[function_titles[c]];
        if (c >= 1) functions.column(c).hint = texts[function_hints[c - 1]];
    }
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
        const AccessRule& rule = static_cast<size_t>(r - 1) < rules.size() ? rules[static_cast<size_t>(r - 1)] : blank;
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
        const FunctionRule& rule = static_cast<size_t>(r - 1) < rules.size() ? rules[static_cast<size_t>(r - 1)] : blank;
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
    if (auto c = condition_for_event(event)) functions.set_text(row, function_column(Fun_Condition), std::string(*c));
}

void Compile_Function(const Grid& functions, Grid& access) {
    access.column(access_column(Acc_Function)).items = Compile_Function(collect_function_grid(functions));
}

}  // namespace varnisto
