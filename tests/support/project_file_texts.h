#pragma once
// Small project files written by hand, with the rows the dialogs' checks take: for tests that
// open the same files in the check and in a dialog.
#include <string>

namespace varnisto::test {

// An enabled DALI-2 access rule of a device that calls no function.
inline const std::string Access_Row =
    "<row Enable=\"Y\" DeviceSensor=\"Device\" Type=\"Dimmer\" ChannelNumber=\"1\" Instance=\"0\" "
    "Command=\"0\" TimeSend=\"0\" TimeOut=\"0\" Position=\"0\" Function=\"0 - None\" NumBytes=\"1\" "
    "Mnemonic=\"\"/>";
// A Toggle function of the broadcast channel.
inline const std::string Function_Row =
    "<row Function=\"Toggle\" Condition=\"No Condition\" Value=\"1\" Channel=\"DALI Broadcast\" Val=\"\" "
    "Next_Function=\"\" Mnemonic=\"\"/>";

// An enabled holding-register read of one register of slave `slave_id`.
inline std::string request(const std::string& slave_id) {
    return "<row Enable=\"Y\" Slave_ID=\"" + slave_id +
           "\" Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" PollTime=\"100\" MaxError=\"0\" "
           "Position=\"0\" Bit=\"\" OnChange=\"N\" OnCMD=\"N\" Swap=\"N\" Mnemonic=\"\"/>";
}

// DALI2_Access.xml with these rows.
inline std::string dali2(const std::string& access, const std::string& functions) {
    return "<DALI2_Access><DALI2_SetAccess_Rules>" + access +
           "</DALI2_SetAccess_Rules><DALI2_Functions_Rules>" + functions +
           "</DALI2_Functions_Rules></DALI2_Access>";
}

// ModbusM_SetAccess.xml with these rows.
inline std::string modbus(const std::string& reads, const std::string& writes) {
    return "<EtherNetIP_to_Modbus><Modbus_Read>" + reads + "</Modbus_Read><Modbus_Write>" + writes +
           "</Modbus_Write></EtherNetIP_to_Modbus>";
}

}  // namespace varnisto::test
