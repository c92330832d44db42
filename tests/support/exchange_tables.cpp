#include "exchange_tables.h"

namespace varnisto::test {

namespace {

std::string num(int i) { return std::to_string(i); }

const std::string& odd(int i) { return odd_texts()[static_cast<size_t>(i) % odd_texts().size()]; }

}  // namespace

const std::vector<std::string>& odd_texts() {
    static const std::vector<std::string> texts = {"pump \"A\" left",
                                                   "comma, and; semicolon",
                                                   "tab\there",
                                                   "line\nbreak",
                                                   "crlf\r\nbreak",
                                                   "Caffè ÄÖÜ — 温度 ✓",
                                                   "=SUM(A1:A3)",
                                                   "+39 055 1234",
                                                   "-minus",
                                                   "@at",
                                                   "'apostrophe",
                                                   "''=guarded twice",
                                                   " outer blanks ",
                                                   "",
                                                   "\"",
                                                   ",",
                                                   ";",
                                                   "\"\"quoted\"\"",
                                                   "cr\ronly",
                                                   "plain"};
    return texts;
}

exchange::ProjectTables full_odd_tables() {
    exchange::ProjectTables t;
    for (int n = 0; n < DALI_Device_Count; ++n) {
        DaliDevice& d = t.devices[static_cast<size_t>(n)];
        d.Enabled = n % 3 != 0;
        d.Min_Max_Value = n % 2 == 0;
        d.Recall_Level = std::string(Recall_Level_Names[static_cast<size_t>(n) % Recall_Level_Names.size()]);
        // The mode the dialog never shows: only a table saved without it keeps it.
        if (n % 5 == 1) d.Dimming_Mode = "Start Break";
    }

    for (int i = 0; i < Function_Rule_Count; ++i) {
        FunctionRule& f = t.rules.functions[static_cast<size_t>(i)];
        f[Fun_Function] = std::string(Function_Names[static_cast<size_t>(i) % Function_Names.size()]);
        switch (i % 4) {
            case 0:
                f[Fun_Value] = "12,5";
                f[Fun_Condition] = "When Greater to Value";
                break;
            case 1:
                f[Fun_Value] = "Short Press";
                f[Fun_Condition] = "When Equal to Value";
                break;
            case 2:
                f[Fun_Value] = "Vacant";
                f[Fun_Condition] = "NAND Logic with Value";
                break;
            default:
                f[Fun_Value] = " 3.25 ";
                f[Fun_Condition] = "OR Logic with Value";
                break;
        }
        f[Fun_Channel] = Channel_Names()[static_cast<size_t>(i) % Channel_Names().size()];
        f[Fun_Val] = num(i % 256);
        f[Fun_Next_Function] = i % 5 == 0 ? "" : num((i + 1) % Function_Rule_Count);
        f[Fun_Mnemonic] = odd(i);
    }

    for (int i = 0; i < Access_Rule_Count; ++i) {
        AccessRule& r = t.rules.access[static_cast<size_t>(i)];
        const bool device = i % 2 == 0;
        r.Enable = i % 7 != 3;
        r[Acc_DeviceSensor] = device ? "Device" : "Sensor";
        r[Acc_Type] = device ? std::string(DevType[static_cast<size_t>(i) % DevType.size()])
                             : std::string(SenType[static_cast<size_t>(i) % SenType.size()]);
        r[Acc_ChannelNumber] = r.Enable ? num(i % 64) : " 7;x ";
        r[Acc_Instance] = num(i % 32);
        r[Acc_Command] = num(i % 256);
        r[Acc_TimeSend] = num(i * 1000);
        r[Acc_TimeOut] = num(100000000 - i);
        const int k = i % (Function_Rule_Count + 1);
        r[Acc_Function] = k == 0 ? std::string(dali2_access::Function_None)
                                 : dali2_access::function_entry(
                                       k, t.rules.functions[static_cast<size_t>(k - 1)][Fun_Mnemonic]);
        r[Acc_Position] = num(i * 5 % 1441);
        r[Acc_NumBytes] = device ? "" : NumBytes[static_cast<size_t>(i) % 2];
        r[Acc_Mnemonic] = odd(i + 3);
        // The Event the dialog never shows, by name, by number, odd, or none.
        const std::vector<std::string> events = {"Short Press", "", num(i % 16), odd(i)};
        r.Event = events[static_cast<size_t>(i) % events.size()];
    }

    for (int i = 0; i < Modbus_Rule_Rows; ++i) {
        ReadRule& r = t.modbus.read[static_cast<size_t>(i)];
        const bool coil = i % 3 == 0;
        r[RdEnable] = i % 5 == 4 ? "N" : (i % 11 == 0 ? " y" : "Y");
        r[RdSlaveID] = num(1 + i % 247);
        r[RdType] = coil ? "Coil Status" : "Input Register";
        r[RdAddress] = num(i * 100);
        r[RdNPoint] = r[RdEnable] == "N" ? "\"many\"" : num(1 + i % 4);
        r[RdPollTime] = num(100 + i);
        r[RdMaxError] = num(i % 10);
        r[RdPosition] = num(i % 100);
        r[RdBit] = coil ? num(i % 8) : "";
        r[RdSwap] = i % 2 ? "Y" : "N";
        r[RdMnemonic] = odd(i + 5);

        WriteRule& w = t.modbus.write[static_cast<size_t>(i)];
        const bool wcoil = i % 2 == 0;
        w[WrEnable] = i % 7 == 6 ? "N" : "Y";
        w[WrSlaveID] = num(1 + i % 200);
        w[WrType] = wcoil ? "Coil Status" : "Holding Register";
        w[WrAddress] = num(65535 - i);
        w[WrNPoint] = num(1 + i % 8);
        w[WrPollTime] = num(i % 3 == 0 ? 0 : 500);
        w[WrOnChange] = i % 3 == 0 ? "Y" : "N";
        w[WrOnCMD] = i % 4 == 0 ? "Y" : (i % 4 == 1 ? "" : " n");
        w[WrMaxError] = num(i);
        w[WrPosition] = num(i * 2);
        w[WrBit] = wcoil ? num(i % 8) : "";
        w[WrSwap] = i % 3 ? "N" : "Y";
        w[WrMnemonic] = odd(i + 7);
    }
    return t;
}

}  // namespace varnisto::test
