#include <gtest/gtest.h>

#include <functional>

#include "dali/dali_check.h"

using namespace varnisto;

namespace {

// Three function rules and two access rules that pass the check.
RuleTables valid_tables() {
    RuleTables t;
    for (int i = 0; i < 3; ++i) {
        FunctionRule& f = t.functions[static_cast<size_t>(i)];
        f[Fun_Function] = "Set Out";
        f[Fun_Condition] = "When Greater to Value";
        f[Fun_Value] = "10";
        f[Fun_Channel] = "DALI Channel 1";
        f[Fun_Next_Function] = "";
    }
    for (int i = 0; i < 2; ++i) {
        AccessRule& a = t.access[static_cast<size_t>(i)];
        a.texts = {"Device", "Dimmer", "63", "31", "0", "100000000", "0", "3 - chained", "0", "1", ""};
    }
    t.access[1][Acc_DeviceSensor] = "Sensor";
    t.access[1][Acc_Type] = "Push Button";
    return t;
}

struct CheckCase {
    std::string name;
    std::function<void(RuleTables&)> change;
    int entry;  // 0: passes
    std::string text;
};

class ControlloDati : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ControlloDati, GivesTheFirstFailure) {
    const StringTable texts;
    RuleTables t = valid_tables();
    GetParam().change(t);
    for (char separator : {',', '.'}) {
        const auto r = Controllo_dati(t, texts, separator);
        if (GetParam().entry == 0) {
            EXPECT_FALSE(r.has_value()) << separator << " " << (r ? r->text : "");
        } else {
            ASSERT_TRUE(r.has_value()) << separator;
            EXPECT_EQ(r->entry, GetParam().entry);
            EXPECT_EQ(r->text, GetParam().text);
        }
    }
}

auto fun(int row, FunctionColumn field, std::string text) {
    return [=](RuleTables& t) { t.functions[static_cast<size_t>(row - 1)][field] = text; };
}
auto acc(int row, AccessColumn field, std::string text) {
    return [=](RuleTables& t) { t.access[static_cast<size_t>(row - 1)][field] = text; };
}

std::vector<CheckCase> check_cases() {
    return {
        CheckCase{"ValidTables", [](RuleTables&) {}, 0, ""},
        CheckCase{"AllEmpty", [](RuleTables& t) { t = RuleTables{}; }, 0, ""},
        CheckCase{"EmptyCondition", fun(2, Fun_Condition, "  "), 2550,
                  "Functions - Error Row 2!! Condition cannot be empty"},
        CheckCase{
            "ButtonEventNeedsEqual",
            [](RuleTables& t) {
                t.functions[0][Fun_Condition] = "No Condition";
                t.functions[0][Fun_Value] = "Button Pressed";
            },
            2564,
            "Function - Error Row 1!! Condition for this Event / Value must be \"When Equal to Value\""},
        CheckCase{"ButtonEventWithEqualPasses",
                  [](RuleTables& t) {
                      t.functions[0][Fun_Condition] = "When Equal to Value";
                      t.functions[0][Fun_Value] = " Button Pressed ";
                  },
                  0, ""},
        CheckCase{
            "VacantNeedsNand", fun(3, Fun_Value, "Vacant"), 2565,
            "Function - Error Row 3!! Condition for this Event / Value must be \"NAND Logic with Value\""},
        CheckCase{
            "OccupiedNeedsAnd", fun(1, Fun_Value, "Occupied"), 2566,
            "Function - Error Row 1!! Condition for this Event / Value must be \"AND Logic with Value\""},
        CheckCase{"MovementWithAndPasses",
                  [](RuleTables& t) {
                      t.functions[0][Fun_Condition] = "AND Logic with Value";
                      t.functions[0][Fun_Value] = "Movement";
                  },
                  0, ""},
        CheckCase{"LowerCaseEventIsNotANumber", fun(1, Fun_Value, "vacant"), 2551,
                  "Functions - Error Row 1!! Value must be a valid float value"},
        CheckCase{"ValueWithComma", fun(1, Fun_Value, "12,5"), 0, ""},
        CheckCase{"ValueWithPoint", fun(1, Fun_Value, "12.5"), 0, ""},
        CheckCase{"ValueWithLetter", fun(2, Fun_Value, "12.5a"), 2551,
                  "Functions - Error Row 2!! Value must be a valid float value"},
        CheckCase{"EmptyValue", fun(2, Fun_Value, ""), 2551,
                  "Functions - Error Row 2!! Value must be a valid float value"},
        CheckCase{"NextFunctionN", fun(1, Fun_Next_Function, "3"), 0, ""},
        CheckCase{"NextFunctionZero", fun(1, Fun_Next_Function, " 0 "), 0, ""},
        CheckCase{"NextFunctionAboveN", fun(2, Fun_Next_Function, "4"), 2552,
                  "Functions - Error Row 2!! Next Function must be between 0 and 3"},
        CheckCase{"NextFunctionNOnTheLastRow", fun(3, Fun_Next_Function, "3"), 0, ""},
        // the bound is the number of function rules in use, not a fixed one
        CheckCase{"NextFunctionBoundFollowsTheRulesInUse",
                  [](RuleTables& t) {
                      t.functions[1][Fun_Function] = "";
                      t.functions[0][Fun_Next_Function] = "2";
                  },
                  2552, "Functions - Error Row 1!! Next Function must be between 0 and 1"},
        CheckCase{"NextFunctionNWithOneRuleInUse",
                  [](RuleTables& t) {
                      t.functions[1][Fun_Function] = "";
                      t.functions[0][Fun_Next_Function] = "1";
                      for (int i = 0; i < 2; ++i)
                          t.access[static_cast<size_t>(i)][Acc_Function] = "1 - first";
                  },
                  0, ""},
        CheckCase{"NextFunctionNotANumber", fun(1, Fun_Next_Function, "1.0"), 2552,
                  "Functions - Error Row 1!! Next Function must be between 0 and 3"},
        CheckCase{"NextFunctionNegative", fun(3, Fun_Next_Function, "-1"), 2552,
                  "Functions - Error Row 3!! Next Function must be between 0 and 3"},
        CheckCase{"ValueFailsBeforeNextFunction",
                  [](RuleTables& t) {
                      t.functions[0][Fun_Next_Function] = "9";
                      t.functions[2][Fun_Value] = "x";
                  },
                  2551, "Functions - Error Row 3!! Value must be a valid float value"},
        CheckCase{"RowsBehindEmptyFunctionNotChecked",
                  [](RuleTables& t) {
                      t.functions[1][Fun_Function] = " ";
                      t.functions[2][Fun_Condition] = "";
                      t.access[0][Acc_Function] = "1 - a";
                      t.access[1][Acc_Function] = "0 - None";
                  },
                  0, ""},
        CheckCase{"DeviceWithSensorType", acc(1, Acc_Type, "Push Button"), 2529,
                  "Set Access - Error Row 1!! The Type selected is not compatible with the Device"},
        CheckCase{"DisabledRowNotChecked",
                  [](RuleTables& t) {
                      t.access[0][Acc_Type] = "Push Button";
                      t.access[0].Enable = false;
                  },
                  0, ""},
        CheckCase{"TypeCaseIgnored", acc(1, Acc_Type, "led LAMP"), 0, ""},
        CheckCase{"SensorWithDeviceType", acc(2, Acc_Type, "Dimmer"), 2530,
                  "Set Access - Error Row 2!! The Type selected is not compatible with the Sensor"},
        CheckCase{"OtherDevSenIsCheckedAsSensor",
                  [](RuleTables& t) {
                      t.access[0][Acc_DeviceSensor] = "device";
                      t.access[0][Acc_Type] = "Light Sensor";
                  },
                  0, ""},
        CheckCase{"ChannelAbove63", acc(1, Acc_ChannelNumber, "64"), 2531,
                  "Set Access - Error Row 1!! Channel Number Must be Between 0 and 63"},
        CheckCase{"Channel0", acc(1, Acc_ChannelNumber, "0"), 0, ""},
        CheckCase{"ChannelBelow0", acc(2, Acc_ChannelNumber, "-1"), 2531,
                  "Set Access - Error Row 2!! Channel Number Must be Between 0 and 63"},
        CheckCase{"ChannelEmpty", acc(1, Acc_ChannelNumber, ""), 2531,
                  "Set Access - Error Row 1!! Channel Number Must be Between 0 and 63"},
        CheckCase{"InstanceAbove31", acc(2, Acc_Instance, "32"), 2532,
                  "Set Access - Error Row 2!! Instance Must be Between 0 and 31"},
        CheckCase{"Command255", acc(1, Acc_Command, "255"), 0, ""},
        CheckCase{"Command256", acc(1, Acc_Command, "256"), 2536,
                  "Set Access - Error Row 1!! Command Must be Between 0 and 255"},
        CheckCase{"TimeSendAbove", acc(1, Acc_TimeSend, "100000001"), 2533,
                  "Set Access - Error Row 1!! Time Send Must be Between 0 and 100000000 milliseconds"},
        CheckCase{"TimeOutNotANumber", acc(2, Acc_TimeOut, "5s"), 2534,
                  "Set Access - Error Row 2!! TimeOut Must be Between 0 and 100000000 milliseconds"},
        CheckCase{"FunctionNone", acc(1, Acc_Function, "0 - None"), 0, ""},
        CheckCase{"FunctionEmpty", acc(1, Acc_Function, "  "), 0, ""},
        CheckCase{"FunctionNumberOnly", acc(1, Acc_Function, " 3 "), 0, ""},
        CheckCase{"FunctionAboveN", acc(2, Acc_Function, "4 - gone"), 2553,
                  "Set Access - Error Row 2!! Function Must be between 0 and 3"},
        CheckCase{"FunctionNotANumber", acc(1, Acc_Function, "None"), 2553,
                  "Set Access - Error Row 1!! Function Must be between 0 and 3"},
        CheckCase{"Position1440", acc(1, Acc_Position, "1440"), 0, ""},
        CheckCase{"Position1441", acc(2, Acc_Position, "1441"), 2535,
                  "Set Access - Error Row 2!! Position Must be Between 0 and 1440"},
        CheckCase{"FirstFailingCellOfTheRowWins",
                  [](RuleTables& t) {
                      t.access[0][Acc_Position] = "9999";
                      t.access[0][Acc_Instance] = "99";
                  },
                  2532, "Set Access - Error Row 1!! Instance Must be Between 0 and 31"},
        CheckCase{"FunctionsCheckedBeforeAccess",
                  [](RuleTables& t) {
                      t.access[0][Acc_Command] = "999";
                      t.functions[1][Fun_Condition] = "";
                  },
                  2550, "Functions - Error Row 2!! Condition cannot be empty"},
        CheckCase{"AccessRowBehindEmptyDevSenNotChecked",
                  [](RuleTables& t) {
                      t.access[1][Acc_DeviceSensor] = "";
                      t.access[2] = t.access[0];
                      t.access[2][Acc_Command] = "999";
                  },
                  0, ""}};
}

std::string case_name(const ::testing::TestParamInfo<CheckCase>& param_info) { return param_info.param.name; }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Cases, ControlloDati, ::testing::ValuesIn(check_cases()), case_name);

TEST(ControlloDatiSeparator, TwelveAndAHalfPassesWithEitherSeparatorOnEitherSystem) {
    const StringTable texts;
    for (const char* value : {"12,5", "12.5"}) {
        for (char separator : {',', '.'}) {
            RuleTables t = valid_tables();
            t.functions[0][Fun_Value] = value;
            EXPECT_FALSE(Controllo_dati(t, texts, separator).has_value()) << value << " " << separator;
        }
    }
}

TEST(ControlloDatiTexts, MessagesFollowTheStringTable) {
    StringTable texts;
    texts.set(2536, "Comando %d errato");
    RuleTables t = valid_tables();
    t.access[1][Acc_Command] = "300";
    const auto r = Controllo_dati(t, texts, '.');
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->text, "Comando 2 errato");
}

TEST(DaliTexts, BuiltInEntries) {
    const StringTable texts;
    EXPECT_EQ(texts[600], "DALI Access");
    EXPECT_EQ(texts[601], "Select the DALI Device Present in the  Network");
    for (int n = 0; n < 64; ++n) EXPECT_EQ(texts[610 + n], "DALI ID Device " + std::to_string(n));
    EXPECT_EQ(texts[758], "DALI ID Device");
    EXPECT_EQ(texts[763], "Recall Level");
    EXPECT_EQ(texts[2524], "Insert the DALI Commond, from 0 to 255");
    EXPECT_EQ(texts[2566],
              "Function - Error Row %d!! Condition for this Event / Value must be \"AND Logic with Value\"");
    EXPECT_EQ(texts[2506], " ");
}

// Where a failure is: the dialog's table (its tab), the row the message names and the grid
// column of the cell it is about, so the dialog can put the cursor on it.
struct PlaceCase {
    const char* name;
    std::function<void(RuleTables&)> change;
    int entry;
    int table;
    int row;
    int column;
};

TEST(ControlloDatiPlace, NamesTheTableRowAndColumnOfTheFailingCell) {
    const PlaceCase cases[] = {
        {"EmptyCondition", fun(2, Fun_Condition, ""), 2550, Dali_Functions_Table, 2, Fun_Condition},
        {"EventNeedsCondition", fun(3, Fun_Value, "Vacant"), 2565, Dali_Functions_Table, 3, Fun_Condition},
        {"ValueNotANumber", fun(1, Fun_Value, "x"), 2551, Dali_Functions_Table, 1, Fun_Value},
        {"NextFunction", fun(2, Fun_Next_Function, "9"), 2552, Dali_Functions_Table, 2, Fun_Next_Function},
        {"DeviceType", acc(1, Acc_Type, "Push Button"), 2529, Dali_Access_Table, 1, Acc_Type},
        {"SensorType", acc(2, Acc_Type, "Dimmer"), 2530, Dali_Access_Table, 2, Acc_Type},
        {"Channel", acc(2, Acc_ChannelNumber, "64"), 2531, Dali_Access_Table, 2, Acc_ChannelNumber},
        {"Instance", acc(1, Acc_Instance, "32"), 2532, Dali_Access_Table, 1, Acc_Instance},
        {"Command", acc(1, Acc_Command, "256"), 2536, Dali_Access_Table, 1, Acc_Command},
        {"TimeSend", acc(2, Acc_TimeSend, "-1"), 2533, Dali_Access_Table, 2, Acc_TimeSend},
        {"TimeOut", acc(1, Acc_TimeOut, "x"), 2534, Dali_Access_Table, 1, Acc_TimeOut},
        {"Function", acc(2, Acc_Function, "4 - gone"), 2553, Dali_Access_Table, 2, Acc_Function},
        {"Position", acc(1, Acc_Position, "1441"), 2535, Dali_Access_Table, 1, Acc_Position},
    };
    const StringTable texts;
    for (const PlaceCase& c : cases) {
        RuleTables t = valid_tables();
        c.change(t);
        const std::optional<CheckFailure> r = Controllo_dati(t, texts, '.');
        ASSERT_TRUE(r.has_value()) << c.name;
        EXPECT_EQ(r->entry, c.entry) << c.name;
        EXPECT_EQ(r->table, c.table) << c.name;
        EXPECT_EQ(r->row, c.row) << c.name;
        EXPECT_EQ(r->column, c.column) << c.name;
    }
}
