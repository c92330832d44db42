#include "maximal_configuration.h"

#include <string>

namespace varnisto::test {

namespace {

std::string attr(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + value + "\"";
}

std::string par_gen() {
    const char* elements[][2] = {
        {"MTCPs_IP1", "10"},        {"MTCPs_IP2", "1"},        {"MTCPs_IP3", "2"},
        {"MTCPs_IP4", "30"},        {"MTCPs_SUB1", "255"},     {"MTCPs_SUB2", "255"},
        {"MTCPs_SUB3", "255"},      {"MTCPs_SUB4", "0"},       {"MTCPs_EN_GAT", "1"},
        {"MTCPs_GAT1", "10"},       {"MTCPs_GAT2", "1"},       {"MTCPs_GAT3", "2"},
        {"MTCPs_GAT4", "1"},        {"ModbusM_SERIAL", "1"},   {"ModbusM_BAUDRATE", "7"},
        {"ModbusM_PARITY", "0"},    {"ModbusM_STOPBITS", "0"}, {"ModbusM_TIMEOUT", "1000"},
        {"ModbusM_CYCLIC", "100"},  {"ModbusM_DALI_MAP", "1"}, {"DALI_CONSOLE_PORT", "10001"},
        {"DALI_SWITCH_OFF", "1"},   {"DALI_TIMEOUT", "5000"},  {"DALI_DISABLE_SCAN", "0"},
        {"DALI_ENABLE_DALI_2", "1"}};
    std::string s = "<Par_Gen>";
    for (auto& e : elements) s += std::string("<") + e[0] + ">" + e[1] + "</" + e[0] + ">";
    return s + "</Par_Gen><!--SW_VERSION = 1.101-->";
}

std::string dali_access() {
    std::string s = "<DALI_Access>";
    for (int n = 0; n < 64; ++n) {
        std::string id = "DALI_ID_DEVICE_" + std::to_string(n);
        s += "<" + id + ">1</" + id + ">";
        s += "<" + id + "_MIN_MAN_VALUE>" + (n % 2 ? "1" : "0") + "</" + id + "_MIN_MAN_VALUE>";
        s += "<" + id + "_RECALL_LEVEL>" + (n % 3 ? "Recall Old Value Level for Switch" : "None") + "</" +
             id + "_RECALL_LEVEL>";
    }
    return s + "</DALI_Access><!--SW_VERSION = 1.101-->";
}

std::string dali2_access() {
    static const char* functions[] = {"Set Out", "Dim Up", "Dim Down", "Toggle", "Addition"};
    static const char* values[] = {"Short Press", "Occupied", "12,5", "3", "Vacant"};
    std::string s = "<DALI2_Access><DALI2_Functions_Rules>";
    for (int k = 1; k <= 250; ++k) {
        s += "<row" + attr("Function", functions[k % 5]) + attr("Condition", "When Equal to Value") +
             attr("Value", values[k % 5]) +
             attr("Channel", k % 7 ? "DALI Channel " + std::to_string(k % 64)
                                   : "DALI Group " + std::to_string(k % 16 + 1)) +
             attr("Val", std::to_string(k % 256)) +
             attr("Next_Function", std::to_string(k < 250 ? k + 1 : 0)) +
             attr("Mnemonic", "function " + std::to_string(k)) + "/>";
    }
    s += "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>";
    for (int i = 0; i < 256; ++i) {
        bool sensor = i % 2 == 0;
        s += "<row" + attr("Enable", "Y") + attr("DeviceSensor", sensor ? "Sensor" : "Device") +
             attr("Type", sensor ? "Push Button" : "Led Lamp") +
             attr("ChannelNumber", std::to_string(i % 64)) + attr("Instance", std::to_string(i % 32)) +
             attr("Command", std::to_string(i % 256)) + attr("TimeSend", "1000") + attr("TimeOut", "5000") +
             attr("Function", std::to_string(i % 250 + 1) + " - function " + std::to_string(i % 250 + 1)) +
             attr("Position", std::to_string(i * 5)) + attr("NumBytes", i % 4 ? "1" : "2") +
             attr("Mnemonic", "rule " + std::to_string(i)) + "/>";
    }
    return s + "</DALI2_SetAccess_Rules></DALI2_Access><!--SW_VERSION = 1.101-->";
}

std::string modbus_access() {
    static const char* read_types[] = {"Coil Status", "Input Status", "Holding Register", "Input Register"};
    std::string s = "<EtherNetIP_to_Modbus><Modbus_Read>";
    for (int i = 0; i < 512; ++i) {
        s += "<row" + attr("Enable", "Y") + attr("Slave_ID", std::to_string(i % 247 + 1)) +
             attr("Type", read_types[i % 4]) + attr("Address", std::to_string(i * 10)) + attr("NPoint", "2") +
             attr("PollTime", "1000") + attr("MaxError", "3") + attr("Position", std::to_string(i % 124)) +
             attr("Bit", std::to_string(i % 8)) + attr("Swap", i % 2 ? "Y" : "N") +
             attr("Mnemonic", "read " + std::to_string(i)) + "/>";
    }
    s += "</Modbus_Read><Modbus_Write>";
    for (int i = 0; i < 512; ++i) {
        s += "<row" + attr("Enable", "Y") + attr("Slave_ID", std::to_string(i % 247 + 1)) +
             attr("Type", i % 2 ? "Coil Status" : "Holding Register") +
             attr("Address", std::to_string(i * 10)) + attr("NPoint", i % 3 ? "1" : "4") +
             attr("PollTime", "500") + attr("OnChange", "N") + attr("OnCMD", "N") + attr("MaxError", "3") +
             attr("Position", std::to_string(i * 3)) + attr("Bit", std::to_string(i % 8)) +
             attr("Swap", "N") + attr("Mnemonic", "write " + std::to_string(i)) + "/>";
    }
    return s + "</Modbus_Write></EtherNetIP_to_Modbus><!--SW_VERSION = 1.101-->";
}

}  // namespace

void write_maximal_configuration(const std::filesystem::path& folder) {
    const ProjectFiles files = ProjectFiles::in_folder(folder);
    write_text(files.ParGen_File, par_gen());
    write_text(files.DALI_Access_File, dali_access());
    write_text(files.DALI2_Access_File, dali2_access());
    write_text(files.ModbusM_SetAccess_File, modbus_access());
    std::filesystem::create_directories(folder / Image_Folder_Name);
}

MaximalConfiguration::MaximalConfiguration() : files(ProjectFiles::in_folder(dir.path())) {
    write_maximal_configuration(dir.path());
}

}  // namespace varnisto::test
