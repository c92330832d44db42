#include "lang/default_texts.h"

namespace varnisto::default_texts {

void add_update(std::vector<std::string>& t) {
    t[802] = "Update Device by Ethernet (UDP)";
    t[803] = "Update Device Using the Ethernet Port";
    t[806] = "Insert the IP Address of Device";
    t[814] = "Select Update Options";
    t[815] = "Firmware + Configuration";
    t[816] = "Firmware";
    t[817] = "Configuration";
    t[818] = "Read Back";
    t[819] = "Cancel";
    t[820] = "Execute Update Firmware";
    t[821] = "Insert first byte of IP Address";
    t[822] = "Insert second byte of IP Address";
    t[823] = "Insert third byte of IP Address";
    t[824] = "Insert fourth byte of IP Address";
    // Screen-reader name of each byte field.
    t[825] = "IP Address, byte %d";
    t[832] = "Select the operation to do in update";
    t[833] = "Enable or disable the possibility to read back the Firmware/Configuration";
    t[834] = "Exit without to do the Update";
    t[835] = "Start the update of Device";
    t[836] = "Device Not Found!";
    t[837] = "Error!!! Check the Ip Address";
    t[838] = "Checking the device ";
    t[839] = "The updater is running: wait for its end";
    t[840] = "The updater has ended";
    t[841] = "The updater has ended with exit status ";
    t[842] = "The updater is missing: ";
    t[843] = "The updater is not executable: ";
    t[844] = "The updater cannot be started: ";
    t[845] = "The updater is still running after %d seconds";
    t[846] = "Image to send: ";
    t[847] = " bytes, CRC-32 ";
    t[848] = "(missing)";
    t[849] = "The updater was ended by signal ";
    t[850] = "The firmware file is missing: ";
}

}  // namespace varnisto::default_texts
