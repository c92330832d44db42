#pragma once
// The configuration image's sections and records as values: sizes, places, flag bits and the
// structs the builder fills. Their byte layout is declared in image_fields.h.
#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/dali_access_format.h"
#include "formats/par_gen_format.h"

namespace varnisto::image {

// Sizes and places of the five sections of the configuration image.
inline constexpr std::size_t Image_Size = 43264;
inline constexpr std::uint32_t Device_Base_Address = 0x60000;

inline constexpr std::size_t Request_Records = 1024;
inline constexpr std::size_t Request_Record_Size = 32;
inline constexpr std::size_t Rule_Records = 256;
inline constexpr std::size_t Rule_Record_Size = 20;
inline constexpr std::size_t Function_Records = 256;  // record 0 is never used
inline constexpr std::size_t Function_Record_Size = 12;
inline constexpr std::size_t Device_Flag_Entries = 81;
inline constexpr std::size_t Device_Short_Addresses = 64;

inline constexpr std::size_t Request_Table_Offset = 0;
inline constexpr std::size_t Parameter_Block_Offset = 0x8000;
inline constexpr std::size_t Parameter_Block_Size = 2048;
inline constexpr std::size_t Rule_Table_Offset = 0x8800;
inline constexpr std::size_t Function_Table_Offset = 0x9C00;
inline constexpr std::size_t DALI_Section_Offset = 0xA800;
inline constexpr std::size_t DALI_Section_Size = 256;

inline constexpr std::uint32_t Request_Table_Addr = Device_Base_Address + Request_Table_Offset;
inline constexpr std::uint32_t Rule_Table_Addr = Device_Base_Address + Rule_Table_Offset;
inline constexpr std::uint32_t Function_Table_Addr = Device_Base_Address + Function_Table_Offset;
inline constexpr std::uint32_t DALI_Section_Addr = Device_Base_Address + DALI_Section_Offset;

// Bits of Request_Flags.
inline constexpr std::uint8_t Request_OnChange = 0x01;
inline constexpr std::uint8_t Request_Swap = 0x04;
inline constexpr std::uint8_t Request_OnCMD = 0x10;

// Bits of a Device_Flags entry, as the device file's texts give them.
inline constexpr std::uint16_t Device_Enabled = dali_access::Enabled_Flag;
inline constexpr std::uint16_t Device_Start_Break = dali_access::Start_Break_Flag;
inline constexpr std::uint16_t Device_Min_Max = dali_access::Min_Max_Flag;
inline constexpr std::uint16_t Device_Recall_Min_Max = dali_access::Recall_Min_Max_Flag;
inline constexpr std::uint16_t Device_Recall_Old_Value = dali_access::Recall_Old_Value_Flag;

// Bit of DALI_Options that enables the DALI-2 protocol.
inline constexpr std::uint32_t DALI_Options_DALI2 = 0x00020000;
// Bit of Map_Flags that maps each DALI device in a Modbus register.
inline constexpr std::uint8_t Map_DALI_Devices = 0x01;

// One record of the Modbus request table.
struct ModbusRequest {
    std::uint16_t Position = 0;
    std::uint16_t Bit = 0;
    std::uint32_t PollTime = 0;
    std::uint8_t Slave_ID = 0;
    std::uint8_t Modbus_Function = 0;
    std::uint16_t Address = 0;
    std::uint16_t NPoint = 0;
    std::uint32_t MaxError = 0;
    std::uint8_t Byte_Count = 0;
    std::uint8_t Request_Flags = 0;
};

// A DALI-2 rule as read; Rule_Key is packed from the first six values when written.
struct DaliRule {
    std::uint8_t Instance = 0;
    std::uint8_t Channel = 0;
    std::uint8_t Type = 0;
    std::uint8_t Sensor = 0;
    std::uint16_t Event = 0;
    std::uint8_t Rule_Flags = 0;
    std::uint32_t TimeSend = 0;
    std::uint32_t TimeOut = 0;
    std::uint16_t Position = 0;
    std::uint8_t Command = 0;
    std::uint32_t Function_No = 0;
};

// One record of the DALI-2 function table.
struct DaliFunction {
    std::uint8_t Next_Function = 0;
    std::uint8_t Function_Code = 0;
    std::uint8_t Condition_Code = 0;
    float Value = 0.0f;
    std::uint8_t Channel_Code = 0;
    std::uint8_t Val = 0;
};

// The DALI device section: a reserved word and 81 flag words.
struct DaliSection {
    std::uint32_t Reserved = 0;
    std::array<std::uint16_t, Device_Flag_Entries> Device_Flags{};
};

// The named fields of the parameter block; the constants are written by the layout itself.
struct ParameterBlock {
    std::uint32_t Modbus_Timeout = 0;
    std::uint32_t Modbus_Cyclic_Delay = 0;
    std::array<std::uint8_t, 4> IP_Address = Unconfigured_IP_Address;
    std::array<std::uint8_t, 4> Subnet_Mask = Default_Subnet_Mask;
    std::array<std::uint8_t, 4> Gateway = Unused_Gateway;
    std::uint16_t Console_Port = Default_Console_Port;
    std::uint32_t Request_Count = 0;
    std::uint8_t Serial_Is_RS232 = 0;
    std::uint8_t Map_Flags = 0;
    std::uint32_t Rule_Position_End = 0;
    std::uint32_t Request_Table_Addr = 0;
    std::uint32_t Baud_Rate = 0;
    std::uint8_t Parity = 0;
    std::uint8_t Stop_Bits = 0;
    std::uint8_t Data_Bits = 8;
    std::uint32_t DALI_Section_Addr = 0;
    std::uint32_t Rule_Count = 0;
    std::uint32_t Rule_Table_Addr = 0;
    std::uint32_t Function_Table_Addr = 0;
    std::uint32_t DALI_Timeout = 0;
    std::uint32_t DALI_Options = 0;
};

// All five sections as the builder holds them; a default-constructed value is the reset state.
struct ImageSections {
    std::array<ModbusRequest, Request_Records> requests{};
    ParameterBlock params{};
    std::array<DaliRule, Rule_Records> rules{};
    std::array<DaliFunction, Function_Records> functions{};
    DaliSection dali{};
};

// A constant of the parameter block: a field of `size` bytes at `offset` that always holds `value`.
struct BlockConstant {
    std::uint16_t offset;
    std::uint8_t size;
    std::uint32_t value;
};

}  // namespace varnisto::image
