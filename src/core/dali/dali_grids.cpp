#include "dali/dali_grids.h"

#include "util/text.h"

namespace varnisto {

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
        GridCell& en = grid.cell(r, Acc_Enable);
        en.has_check = true;
        en.checked = rule.Enable;
        en.text.clear();
        en.read_only = false;
        for (int t = 0; t < Access_Text_Count; ++t) {
            GridCell& c = grid.cell(r, access_text_column(t));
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
            GridCell& c = grid.cell(r, function_text_column(t));
            c.text = rule.texts[static_cast<size_t>(t)];
            c.read_only = false;
        }
    }
}

std::vector<AccessRule> collect_access_grid(const Grid& grid) {
    std::vector<AccessRule> rules(static_cast<size_t>(grid.data_rows()));
    for (int r = 1; r <= grid.data_rows(); ++r) {
        AccessRule& rule = rules[static_cast<size_t>(r - 1)];
        rule.Enable = grid.cell(r, Acc_Enable).checked;
        for (int t = 0; t < Access_Text_Count; ++t)
            rule.texts[static_cast<size_t>(t)] = grid.text(r, access_text_column(t));
    }
    return rules;
}

std::vector<FunctionRule> collect_function_grid(const Grid& grid) {
    std::vector<FunctionRule> rules(static_cast<size_t>(grid.data_rows()));
    for (int r = 1; r <= grid.data_rows(); ++r) {
        FunctionRule& rule = rules[static_cast<size_t>(r - 1)];
        for (int t = 0; t < Function_Text_Count; ++t)
            rule.texts[static_cast<size_t>(t)] = grid.text(r, function_text_column(t));
    }
    return rules;
}

void SetConditionOnEvent(std::string_view event, Grid& functions, int row) {
    if (!functions.valid_cell(row, 0)) return;
    if (auto c = condition_for_event(event)) functions.set_text(row, Fun_Condition, std::string(*c));
}

void Compile_Function(const Grid& functions, Grid& access) {
    access.column(Acc_Function).items = Compile_Function(collect_function_grid(functions));
}

}  // namespace varnisto
