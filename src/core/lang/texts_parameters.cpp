/*
 * Fills in the English texts of the communication settings: network addresses, DALI and the Modbus
 * master. The indexes run from 400 to 480, then 553 to 559 and 1264 to 1293, so they lie on both
 * sides of blocks that other fill functions use, such as 600 for DALI and 900 for tables. A new
 * entry has to be checked against those blocks, because a later fill call would silently overwrite
 * it.
 */
#include "lang/default_texts.h"

namespace varnisto::default_texts {

void add_parameters(std::vector<std::string>& t) {
    t[400] = "Set Communication";
    t[401] = "Set Communication Setting";
    t[402] = "OK";
    t[403] = "Cancel";
    t[405] = "IP ADDRESS";
    t[406] = "SUBNET Mask";
    t[407] = "GATEWAY";
    t[409] = "Collapse";
    t[410] = "Expand";
    // Screen-reader names of the twelve byte fields.
    t[411] = "IP Address, byte %d";
    t[412] = "SubNet Mask, byte %d";
    t[413] = "Default Gateway, byte %d";
    t[424] = "Do you want to exit without saving changes?";
    t[425] = "Confirm and Save the current configuration";
    t[426] = "Exit and Discard the current configuration";
    // Hints for the byte fields, in the order address, mask, gateway. The gateway's four start at
    // 436, not 435, because its enable switch takes 435.
    t[427] = "Insert first byte of IP Address";
    t[428] = "Insert second byte of IP Address";
    t[429] = "Insert third byte of IP Address";
    t[430] = "Insert fourth byte of IP Address";
    t[431] = "Insert first byte of SubNet Mask";
    t[432] = "Insert second byte of SubNet Mask";
    t[433] = "Insert third byte of SubNet Mask";
    t[434] = "Insert fourth byte of SubNet Mask";
    t[435] = "Enable/disable the Default Gateway";
    t[436] = "Insert first byte of Default Gateway";
    t[437] = "Insert second byte of Default Gateway";
    t[438] = "Insert third byte of Default Gateway";
    t[439] = "Insert fourth byte of Default Gateway";

    t[463] = " DALI ";
    t[464] = "DALI Console Port";
    t[465] = "Insert the Port to use with software DALI Console";
    // One message for two refusals: a port outside 0 to 65535, and 10000 itself although it lies
    // inside the range.
    t[466] = "Error DALI!! DALI Console Port must be between 0 and 65535 and different from 10000";
    t[468] = " Ethernet ";
    // Twelve errors in three groups of four, at index 469 + 4 * group + byte - 1: the mask is
    // group 1, so its byte 3 is 469 + 4 + 2 = 475.
    t[469] = "Error Ethernet!! IP Address 1 must be between 0 and 255";
    t[470] = "Error Ethernet!! IP Address 2 must be between 0 and 255";
    t[471] = "Error Ethernet!! IP Address 3 must be between 0 and 255";
    t[472] = "Error Ethernet!! IP Address 4 must be between 0 and 255";
    t[473] = "Error Ethernet!! SUBNET Mask 1 must be between 0 and 255";
    t[474] = "Error Ethernet!! SUBNET Mask 2 must be between 0 and 255";
    t[475] = "Error Ethernet!! SUBNET Mask 3 must be between 0 and 255";
    t[476] = "Error Ethernet!! SUBNET Mask 4 must be between 0 and 255";
    t[477] = "Error Ethernet!! GATEWAY IP 1 must be between 0 and 255";
    t[478] = "Error Ethernet!! GATEWAY IP 2 must be between 0 and 255";
    t[479] = "Error Ethernet!! GATEWAY IP 3 must be between 0 and 255";
    t[480] = "Error Ethernet!! GATEWAY IP 4 must be between 0 and 255";

    t[553] = "Switch Off DALI on TimeOut";
    t[554] = "TimeOut (ms)";
    t[555] = "Enable/disable TimeOut of other BUS communication";
    t[556] = "TimeOut in milliseconds";
    // The upper limit of 3600000 ms is one hour.
    t[557] = "Error DALI!! TimeOut must be between 0 and 3600000 ms";

    t[1264] = "Map each DALI Device in a Register";
    t[1265] = "Enable/Disable the possibility to map each DALI Device in a Modbus Register";
    t[1279] = " Modbus Master ";
    t[1280] = "Serial";
    t[1281] = "Baudrate";
    t[1282] = "Parity";
    t[1283] = "Stop Bits";
    t[1284] = "TimeOut (ms)";
    t[1285] = "Cyclic Delay (ms)";
    t[1286] = "Error Modbus Master!! Two Stop Bits can be selected only with None Parity";
    t[1287] = "Error Modbus Master!! TimeOut must be between 0 and 100000ms";
    t[1288] = "Error Modbus Master!! Cyclic Delay must be between 0 and 10000ms";
    t[1290] = "Disable DALI Scan";
    t[1291] = "Disable the DALI Scan";
    t[1292] = "Enable DALI 2";
    t[1293] = "Enable the DALI 2 protocol";
}

}  // namespace varnisto::default_texts
