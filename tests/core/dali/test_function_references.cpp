// Access rules and functions name function rows by number; every operation of the function
// table that moves its rows takes those numbers with them, and what no longer matches is told.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dali/dali_grids.h"
#include "dali/dali_table_specs.h"
#include "dali/function_references.h"
#include "exchange/table_exchange.h"
#include "tables/project_tables.h"
#include "tables/row_moves.h"
#include "tables/row_operations.h"
#include "test_files.h"

using namespace varnisto;

namespace {

using Texts = std::vector<std::string>;

const StringTable& english() {
    static const StringTable t;
    return t;
}

FunctionRule function(const char* name, const char* next, const char* mnemonic) {
    FunctionRule f;
    f.texts = {name, "When Equal to Value", "Button Pressed", "DALI Channel 1", "10", next, mnemonic};
    return f;
}

AccessRule access(const std::string& function, const std::string& mnemonic) {
    AccessRule a;
    a.texts = {"Device", "Led Lamp", "1", "0", "0", "100", "1000", function, "0", "1", mnemonic};
    return a;
}

// Four functions (1 leads to 2, 3 back to 1) and the rules naming them; rule 3 still carries
// the Mnemonic its function had when it was chosen.
ProjectTables start() {
    ProjectTables t;
    t.rules.functions[0] = function("Set Out", "2", "Light on");
    t.rules.functions[1] = function("Set Out", "0", "Light off");
    t.rules.functions[2] = function("Dim Up", "1", "Dim");
    t.rules.functions[3] = function("Toggle", "", "Toggle");
    const char* names[] = {"1 - Light on", "2 - Light off", "3 - Dim old", "4 - Toggle", "0 - None", ""};
    for (size_t i = 0; i < std::size(names); ++i)
        t.rules.access[i] = access(names[i], "Rule " + std::to_string(i + 1));
    return t;
}

// The dialog's two rule grids over the tables.
struct Grids {
    Grid access = access_table_spec().make_grid();
    Grid functions = function_table_spec().make_grid();
    explicit Grids(const ProjectTables& t) {
        access_table_spec().fill(access, t);
        function_table_spec().fill(functions, t);
    }
    TableGrids all() {
        TableGrids g;
        g.by_id[static_cast<size_t>(TableId::Access)] = &access;
        g.by_id[static_cast<size_t>(TableId::Functions)] = &functions;
        return g;
    }
    ProjectTables tables() const {
        ProjectTables t;
        access_table_spec().collect(access, t);
        function_table_spec().collect(functions, t);
        return t;
    }
};

const RowRule& function_rule() { return *function_table_spec().row_rule; }

// An operation on the function grid: changes it and gives where its rows went.
using Operation = std::function<RowMoves(Grids&)>;

RowMoves insert(Grids& g, int first, int count) {
    const RowMoves m = moves_of_insert(g.functions.data_rows(), first, count);
    Grid_Insert_Rows(first, count, g.functions, function_rule());
    return m;
}

RowMoves erase(Grids& g, int first, int count) {
    const RowMoves m = moves_of_delete(g.functions.data_rows(), first, count);
    Grid_Delete_Rows(first, count, g.functions, function_rule());
    return m;
}

// The row clipboard's paste: rows `from`.. copied, pasted at `to`.
RowMoves paste(Grids& g, int from, int count, int to) {
    const ProjectTables before = g.tables();
    RowClipboard clip;
    Grid_Copy_Rows(clip, g.functions, from, count, function_rule());
    struct Yes : Prompts {
        void error(const std::string& t) override { ADD_FAILURE() << t; }
        void warning(const std::string&) override {}
        bool question(const std::string&) override { return true; }
    } yes;
    EXPECT_TRUE(Grid_Paste_Rows(yes, english(), clip, g.functions, to, true, function_rule()));
    return function_table_spec().moves_between(before, g.tables());
}

// Rows from a spreadsheet pasted at `first` (0-based).
RowMoves paste_sheet(Grids& g, const std::string& tsv, int first) {
    const ProjectTables before = g.tables();
    const exchange::Pasted got = exchange::paste_tsv(function_table_spec(), tsv, first, before, english());
    EXPECT_TRUE(got.tables) << got.refusal;
    function_table_spec().fill(g.functions, *got.tables);
    return function_table_spec().moves_between(before, *got.tables);
}

// Runs the operation as the dialog does: the move, then the references follow it.
ProjectTables after(const Operation& op) {
    Grids g(start());
    TableGrids all = g.all();
    const RowMoves moves = op(g);
    function_table_spec().references->follow(all, moves);
    return g.tables();
}

Texts functions_named(const ProjectTables& t, int rows) {
    Texts out;
    for (int r = 0; r < rows; ++r) out.push_back(t.rules.access[static_cast<size_t>(r)][Acc_Function]);
    return out;
}

Texts column(const ProjectTables& t, int rows, FunctionColumn c) {
    Texts out;
    for (int r = 0; r < rows; ++r) out.push_back(t.rules.functions[static_cast<size_t>(r)][c]);
    return out;
}

struct Case {
    const char* name;
    Operation op;
    Texts access;     // Function of access rules 1..6
    Texts next;       // Next Function of function rows 1..6
    Texts mnemonics;  // Mnemonic of function rows 1..6
};

}  // namespace

TEST(FunctionReferences, EachOperationLeavesEveryRuleOnItsFunction) {
    const std::vector<Case> cases = {
        {"insert above function 1",
         [](Grids& g) { return insert(g, 1, 1); },
         {"2 - Light on", "3 - Light off", "4 - Dim", "5 - Toggle", "0 - None", ""},
         {"", "3", "0", "2", "", ""},
         {"", "Light on", "Light off", "Dim", "Toggle", ""}},
        {"delete function 2",
         [](Grids& g) { return erase(g, 2, 1); },
         {"1 - Light on", "0 - None", "2 - Dim", "3 - Toggle", "0 - None", ""},
         {"0", "1", "", "", "", ""},
         {"Light on", "Dim", "Toggle", "", "", ""}},
        {"insert two rows at 2",
         [](Grids& g) { return insert(g, 2, 2); },
         {"1 - Light on", "4 - Light off", "5 - Dim", "6 - Toggle", "0 - None", ""},
         {"4", "", "", "0", "1", ""},
         {"Light on", "", "", "Light off", "Dim", "Toggle"}},
        {"delete functions 1 and 2",
         [](Grids& g) { return erase(g, 1, 2); },
         {"0 - None", "0 - None", "1 - Dim", "2 - Toggle", "0 - None", ""},
         {"0", "", "", "", "", ""},
         {"Dim", "Toggle", "", "", "", ""}},
        {"paste function 4 over function 2",
         [](Grids& g) { return paste(g, 4, 1, 2); },
         {"1 - Light on", "0 - None", "3 - Dim old", "4 - Toggle", "0 - None", ""},
         {"0", "", "1", "", "", ""},
         {"Light on", "Toggle", "Dim", "Toggle", "", ""}},
        {"paste functions 1 and 2 over 2 and 3",
         [](Grids& g) { return paste(g, 1, 2, 2); },
         {"1 - Light on", "3 - Light off", "0 - None", "4 - Toggle", "0 - None", ""},
         {"3", "3", "0", "", "", ""},
         {"Light on", "Light on", "Light off", "Toggle", "", ""}},
        {"paste into empty rows",
         [](Grids& g) { return paste(g, 1, 3, 5); },
         {"1 - Light on", "2 - Light off", "3 - Dim old", "4 - Toggle", "0 - None", ""},
         {"2", "0", "1", "", "2", "0"},
         {"Light on", "Light off", "Dim", "Toggle", "Light on", "Light off"}},
        {"spreadsheet rows shifted down by one, over the first three",
         [](Grids& g) {
             return paste_sheet(
                 g,
                 "Toggle\tNo Condition\t1\tDALI Channel 2\t0\t0\tBlink\n"
                 "Set Out\tWhen Equal to Value\tButton Pressed\tDALI Channel 1\t10\t2\tLight on\n"
                 "Set Out\tWhen Equal to Value\tButton Pressed\tDALI Channel 1\t10\t0\tLight off\n",
                 0);
         },
         {"2 - Light on", "3 - Light off", "0 - None", "4 - Toggle", "0 - None", ""},
         {"0", "3", "0", "", "", ""},
         {"Blink", "Light on", "Light off", "Toggle", "", ""}},
        // The inverse operation brings every rule back to its function, with its Mnemonic now.
        {"insert at 1, then delete row 1",
         [](Grids& g) {
             Grids& s = g;
             TableGrids all = s.all();
             function_table_spec().references->follow(all, insert(s, 1, 1));
             return erase(s, 1, 1);
         },
         {"1 - Light on", "2 - Light off", "3 - Dim", "4 - Toggle", "0 - None", ""},
         {"2", "0", "1", "", "", ""},
         {"Light on", "Light off", "Dim", "Toggle", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProjectTables t = after(c.op);
        EXPECT_EQ(functions_named(t, 6), c.access);
        EXPECT_EQ(column(t, 6, Fun_Next_Function), c.next);
        EXPECT_EQ(column(t, 6, Fun_Mnemonic), c.mnemonics);
        // The access rules' other texts and Enable are untouched.
        for (int r = 0; r < 6; ++r) {
            AccessRule a = t.rules.access[static_cast<size_t>(r)];
            a[Acc_Function] = start().rules.access[static_cast<size_t>(r)][Acc_Function];
            EXPECT_EQ(a, start().rules.access[static_cast<size_t>(r)]);
        }
    }
}

// Where the rows went, as the operations report it.
TEST(FunctionReferences, RowMovesOfEachOperation) {
    EXPECT_EQ(moves_of_insert(5, 2, 2).to, (std::vector<int>{1, 4, 5, 0, 0}));
    EXPECT_EQ(moves_of_delete(5, 2, 2).to, (std::vector<int>{1, 0, 0, 2, 3}));
    EXPECT_EQ(moves_of_delete(5, 4, 9).to, (std::vector<int>{1, 2, 3, 0, 0}));
    EXPECT_FALSE(moves_of_insert(5, 0, 1).any());
    EXPECT_EQ(moves_of_insert(5, 2, 1).row_of(9), 9);
    // By content: a row left as it was keeps its place though a copy of it was written
    // elsewhere; a row written over is gone unless its texts were written to another row.
    const Texts a{"a"}, b{"b"}, c{"c"};
    EXPECT_EQ(moves_by_content({a, b, c, {}}, {a, a, b, {}}).to, (std::vector<int>{1, 3, 0, 4}));
    EXPECT_EQ(moves_by_content({a, b, {}}, {b, a, {}}).to, (std::vector<int>{2, 1, 3}));
    EXPECT_FALSE(moves_by_content({a, {}}, {a, b}).any());
}

// The one question before an operation names the rows that would lose their function: a few
// by row and Mnemonic, then how many more; a row that goes is not among them.
TEST(FunctionReferences, TheQuestionNamesTheRulesThatLoseTheirFunction) {
    ProjectTables t = start();
    Grids two(t);
    EXPECT_EQ(lost_function_references(&two.access, two.functions, moves_of_delete(250, 2, 1), english()),
              "These rules lose the function they name (Function becomes \"0 - None\", Next Function 0):\n"
              "Set Access row 2 \"Rule 2\"\n"
              "Functions row 1 \"Light on\" (Next Function 2)\n\n"
              "Do you want to go on and clear them?");
    // Moves that leave every row named keep silent; so do rows named by a rule not in use.
    EXPECT_EQ(lost_function_references(&two.access, two.functions, moves_of_insert(250, 1, 3), english()),
              "");
    t.rules.access[3][Acc_DeviceSensor] = "";
    Grids unused(t);
    EXPECT_EQ(
        lost_function_references(&unused.access, unused.functions, moves_of_delete(250, 4, 1), english()),
        "");

    for (int r = 0; r < 7; ++r)
        t.rules.access[static_cast<size_t>(r)] = access("1 - Light on", "R" + std::to_string(r + 1));
    Grids many(t);
    EXPECT_EQ(lost_function_references(&many.access, many.functions, moves_of_delete(250, 1, 1), english()),
              "These rules lose the function they name (Function becomes \"0 - None\", Next Function 0):\n"
              "Set Access row 1 \"R1\"\nSet Access row 2 \"R2\"\nSet Access row 3 \"R3\"\n"
              "Set Access row 4 \"R4\"\nSet Access row 5 \"R5\"\n... and 3 more\n\n"
              "Do you want to go on and clear them?");

    // An insert that pushes a named row past the last row loses it too.
    t = start();
    t.rules.functions[249] = function("Toggle", "", "Last");
    t.rules.access[6] = access("250 - Last", "End");
    Grids last(t);
    EXPECT_NE(lost_function_references(&last.access, last.functions, moves_of_insert(250, 1, 1), english())
                  .find("Set Access row 7 \"End\""),
              std::string::npos);
}

// A Function keeps the Mnemonic it was chosen with; the rule whose Function names another
// Mnemonic than its row holds now is told, in the chosen language.
TEST(FunctionReferences, RenamedFunctionsAreWarnedAbout) {
    RuleTables rules = start().rules;
    rules.functions[0][Fun_Mnemonic] = "toggle";
    rules.access[6] = access("3", "no mnemonic carried");  // nothing to compare
    rules.access[7] = access("9 - past", "the check's error");
    EXPECT_EQ(
        function_reference_warnings(rules, english()),
        (Texts{"Set Access row 1: Function \"1 - Light on\" points at function 1, which is now \"toggle\"",
               "Set Access row 3: Function \"3 - Dim old\" points at function 3, which is now \"Dim\""}));
    StringTable italian;
    ASSERT_TRUE(italian.Load_Language_File(test::fixtures_dir().parent_path().parent_path() / "share" /
                                           "LANGUAGE" / "Italiano.lng"));
    EXPECT_EQ(
        function_reference_warnings(rules, italian).front(),
        "Imposta Accesso riga 1: la Funzione \"1 - Light on\" indica la funzione 1, che ora è \"toggle\"");
    // A "%d" or "%s" typed into a Mnemonic stays as typed.
    rules.functions[0][Fun_Mnemonic] = "50%d %s";
    EXPECT_EQ(function_reference_warnings(rules, english()).front(),
              "Set Access row 1: Function \"1 - Light on\" points at function 1, which is now \"50%d %s\"");
    EXPECT_EQ(function_reference_warnings(start().rules, english()).size(), 1u);
}

// An import of the function table that leaves rules naming a function past its last row in
// use is refused, naming the first such row; the tables stay as they were.
TEST(FunctionReferences, ImportLeavingRulesPastTheLastFunctionIsRefused) {
    const ProjectTables current = start();
    const std::string two_rows =
        "Function,Condition,Value,Channel,Val,Next_Function,Mnemonic\r\n"
        "Set Out,When Equal to Value,Button Pressed,DALI Channel 1,10,2,Light on\r\n"
        "Set Out,When Equal to Value,Button Pressed,DALI Channel 1,10,0,Light off\r\n";
    const exchange::Imported refused =
        exchange::import_csv(function_table_spec(), two_rows, current, english(), '.');
    EXPECT_FALSE(refused.tables);
    EXPECT_EQ(refused.refusal,
              "Set Access row 3: Function \"3 - Dim old\" points past the last function in use, 2");

    // Four rows again: the rules keep their numbers (the renamed one is the check's warning).
    const exchange::Imported taken =
        exchange::import_csv(function_table_spec(),
                             two_rows +
                                 "Dim Up,When Equal to Value,Button Pressed,DALI Channel 1,10,1,Dimmer\r\n"
                                 "Toggle,When Equal to Value,Button Pressed,DALI Channel 1,10,,Toggle\r\n",
                             current, english(), '.');
    ASSERT_TRUE(taken.tables) << taken.refusal;
    EXPECT_EQ(functions_named(*taken.tables, 4), functions_named(current, 4));

    // A Next Function past the rows in use is named the same way when the check lets it by.
    RuleTables next = start().rules;
    next.access = RuleTables{}.access;
    next.functions[1][Fun_Next_Function] = "7";
    EXPECT_EQ(reference_past_last_function(next, english()),
              "Functions row 2: Next Function \"7\" points past the last function in use, 4");
    EXPECT_EQ(reference_past_last_function(start().rules, english()), std::nullopt);
}
