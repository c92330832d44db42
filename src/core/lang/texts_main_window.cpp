#include "lang/default_texts.h"

namespace varnisto::default_texts {

void add_main_window(std::vector<std::string>& t) {
    t[0] = "Begin";
    t[1] = "Step 1";
    t[2] = "Step 2";
    t[3] = "Step 3";
    t[4] = "Step 4";
    t[5] = "Step 5";
    t[9] = "None Configuration Opened ";
    t[10] = "Use Step1 to open or create new configuration";
    t[11] = "Opened Configuration of the Converter : ";
    t[12] = "Information";
    t[13] = "Options";
    t[14] = "Close Configurator";
    t[15] = "New Configuration";
    t[16] = "Open Configuration";
    t[17] = "Update Device UDP";
    t[18] = "Error! Project not Valid";
    t[19] = "New Version Available. Click Here for more Details";
    t[20] = "Set Communication";
    t[21] = "DALI Access";
    t[22] = "Create a new configuration for the device";
    t[23] = "Open an exists configuration";
    t[24] = "Set the main parameters of Protocols";
    t[25] = "Select the DALI Device Present in the Network";
    t[26] = "Update the actual Firmware and/or Configuration in the device";
    t[29] = "Set Access";
    t[30] = "Set the Rules for the Modbus TCP Master";
    t[44] =
        "The program cannot write in this folder; the settings and configurations it keeps there cannot be "
        "saved:";
    t[45] = "User Manual";
    t[40] = "Configuration Report";
    t[41] = "Save the report of the whole configuration as HTML or PDF and open it (Ctrl+P)";
    t[42] = "Data Map";
    t[43] = "Show where the Modbus requests and DALI-2 rules put their data";
    // The about box, shown by the Information button.
    t[46] = "About...";
    t[47] = "Software Code : ";
    t[48] = "Version :";
    t[49] = "Document Code :";
    t[90] = "No program was found to open it; open it by hand:";
    // Every window that saves project files: another program wrote them, or is writing.
    t[91] =
        "The file %s was changed by another program since this window read it. Overwrite the other change?";
    t[92] =
        "Another program is writing the configuration %s. Nothing was saved; try again when it has finished.";
}

}  // namespace varnisto::default_texts
