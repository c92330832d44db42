#include <gtest/gtest.h>

#include "dali/dali_grids.h"
#include "dali/dali_table_specs.h"

using namespace varnisto;

TEST(DaliGrids, DeviceGridRoundTripAndYesCells) {
    Grid g = make_device_grid();
    EXPECT_EQ(g.data_rows(), 64);
    EXPECT_TRUE(g.column(Dev_Col_Dimming).hidden);
    EXPECT_EQ(g.ColCount(), 4);
    DeviceTable t;
    t[0].Enabled = true;
    t[5].Min_Max_Value = true;
    t[63].Recall_Level = "Recall Old Value Level for Switch";
    t[9].Dimming_Mode = "Start Break";
    fill_device_grid(g, t);
    EXPECT_EQ(g.text(1, Dev_Col_Enabled), "Y");
    EXPECT_EQ(g.text(2, Dev_Col_Enabled), "N");
    EXPECT_EQ(g.text(10, Dev_Col_Dimming), "Normal");
    t[9].Dimming_Mode = "Normal";
    EXPECT_EQ(collect_device_grid(g), t);
    g.set_text(3, Dev_Col_Enabled, " y ");
    g.set_text(4, Dev_Col_Min_Max, "yes");
    const DeviceTable back = collect_device_grid(g);
    EXPECT_TRUE(back[2].Enabled);
    EXPECT_FALSE(back[3].Min_Max_Value);
}

TEST(DaliGrids, DeviceRowLabelsAndTitlesFollowTheTexts) {
    Grid d = make_device_grid(), a = make_access_grid(), f = make_function_grid();
    const StringTable texts;
    set_dali_grid_texts(d, a, f, texts);
    EXPECT_EQ(d.text(1, 0), "DALI ID Device 0");
    EXPECT_EQ(d.text(64, 0), "DALI ID Device 63");
    EXPECT_EQ(a.column(Acc_Command).title, "Command");
    EXPECT_EQ(a.column(Acc_Command).hint, "Insert the DALI Commond, from 0 to 255");
    EXPECT_EQ(a.column(Acc_Mnemonic).hint, "Insert a description of DALI Rule");
    EXPECT_EQ(a.column(0).hint, "");
    EXPECT_EQ(f.column(Fun_Channel).title, "Channel");
    EXPECT_EQ(f.column(Fun_Mnemonic).hint, "Insert a description of Function");
}

TEST(DaliGrids, RuleGridsRoundTripWithEnableApartFromText) {
    Grid a = make_access_grid(), f = make_function_grid();
    std::vector<AccessRule> rules(Access_Rule_Count);
    rules[0].texts = {"Sensor", "Push Button", "1", "2", "3", "4", "5", "0 - None", "6", "2", "m"};
    rules[1].Enable = false;
    rules[1][Acc_DeviceSensor] = "Device";
    fill_access_grid(a, rules);
    EXPECT_TRUE(a.cell(1, Acc_Enable).has_check);
    EXPECT_TRUE(a.cell(1, Acc_Enable).checked);
    EXPECT_FALSE(a.cell(2, Acc_Enable).checked);
    EXPECT_TRUE(a.cell(256, Acc_Enable).checked);
    EXPECT_EQ(a.text(1, 0), "1");
    EXPECT_EQ(collect_access_grid(a), rules);

    std::vector<FunctionRule> funs(Function_Rule_Count);
    funs[249].texts = {"Toggle", "No Condition", "5", "DALI Broadcast", "254", "1", "last"};
    fill_function_grid(f, funs);
    EXPECT_EQ(f.text(250, Fun_Mnemonic), "last");
    EXPECT_EQ(collect_function_grid(f), funs);
}

TEST(DaliGrids, FillMakesEveryCellEditableAgain) {
    Grid a = make_access_grid();
    a.cell(256, 3).read_only = true;
    a.cell(256, Acc_Enable).read_only = true;
    fill_access_grid(a, std::vector<AccessRule>(Access_Rule_Count));
    EXPECT_TRUE(a.editable(256, 3));
    EXPECT_TRUE(a.editable(256, Acc_Enable));
}

TEST(DaliGrids, TypeListFollowsDevSen) {
    Grid a = make_access_grid();
    const int type = Acc_Type;
    EXPECT_TRUE(a.list_items(1, type).empty());
    a.set_text(1, Acc_DeviceSensor, "Sensor");
    EXPECT_EQ(a.list_items(1, type).size(), 7u);
    EXPECT_EQ(a.list_items(1, type).front(), "Generic Input");
    a.set_text(1, Acc_DeviceSensor, "Device");
    EXPECT_EQ(a.list_items(1, type).size(), 10u);
    EXPECT_EQ(a.list_items(1, type).back(), "Sequencer");
    EXPECT_TRUE(a.list_items(2, type).empty());
}

TEST(DaliGrids, ListsColoursAndWidths) {
    Grid a = make_access_grid(), f = make_function_grid();
    EXPECT_EQ(a.column(Acc_Function).background, 0xD5D5FFu);
    EXPECT_EQ(a.column(Acc_Mnemonic).width, 130);
    EXPECT_EQ(a.column(Acc_Enable).editor, CellEditor::CheckBox);
    EXPECT_EQ(f.column(Fun_Value).editor, CellEditor::EditableList);
    EXPECT_EQ(f.list_items(1, Fun_Value).size(), 17u);
    EXPECT_EQ(f.list_items(1, Fun_Channel).size(), 81u);
    EXPECT_EQ(f.list_items(1, Fun_Condition).front(), "No Condition");
    EXPECT_FALSE(f.column(Fun_Mnemonic).background.has_value());
    EXPECT_EQ(f.column(Fun_Next_Function).background, 0xFFD8B0u);
}

TEST(DaliGrids, CompileFunctionAndEventOnGrids) {
    Grid a = make_access_grid(), f = make_function_grid();
    f.set_text(2, Fun_Mnemonic, "Dim hall");
    Compile_Function(f, a);
    const auto items = a.list_items(7, Acc_Function);
    ASSERT_EQ(items.size(), 251u);
    EXPECT_EQ(items[2], "2 - Dim hall");

    f.set_text(4, Fun_Condition, "No Condition");
    SetConditionOnEvent("Vacant", f, 4);
    EXPECT_EQ(f.text(4, Fun_Condition), "NAND Logic with Value");
    SetConditionOnEvent("12", f, 4);
    EXPECT_EQ(f.text(4, Fun_Condition), "NAND Logic with Value");
    SetConditionOnEvent("Vacant", f, 0);  // outside the data rows: nothing happens
}

// The columns' attributes are the ones a written row carries, in the same order, so a column
// and its file value cannot drift apart.
TEST(DaliGrids, ColumnAttributesAreTheWrittenAttributesInOrder) {
    RuleTables t;
    t.access[0][Acc_DeviceSensor] = "Sensor";
    t.functions[0][Fun_Function] = "Set Out";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(rule_tables_xml(t).c_str()));
    const pugi::xml_node root = doc.child("DALI2_Access");
    auto written = [](pugi::xml_node row) {
        std::vector<std::string> names;
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute())
            names.emplace_back(a.name());
        return names;
    };
    auto from_columns = [](std::span<const ColumnDef> columns) {
        std::vector<std::string> names;
        for (std::size_t c = 1; c < columns.size(); ++c) names.emplace_back(columns[c].attribute);
        return names;
    };
    EXPECT_EQ(from_columns(access_table_spec().columns),
              written(root.child("DALI2_SetAccess_Rules").first_child()));
    EXPECT_EQ(from_columns(function_table_spec().columns),
              written(root.child("DALI2_Functions_Rules").first_child()));
    EXPECT_EQ(access_table_spec().columns.size(), static_cast<std::size_t>(Access_Column_Count));
    EXPECT_EQ(function_table_spec().columns.size(), static_cast<std::size_t>(Function_Column_Count));
    EXPECT_STREQ(access_table_spec().columns[0].attribute, "");
    for (const ColumnDef& d : device_table_spec().columns) EXPECT_STREQ(d.attribute, "");
}
