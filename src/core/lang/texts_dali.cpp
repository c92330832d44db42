#include "lang/default_texts.h"

namespace varnisto::default_texts {

void add_dali(std::vector<std::string>& t) {
    t[600] = "DALI Access";
    t[601] = "Select the DALI Device Present in the  Network";
    t[602] = "OK";
    t[603] = "Cancel";
    t[604] = "Select All";
    t[605] = "Clear All";
    t[606] = "Confirm and save the DeviceNet Slaves List";
    t[607] = "Exit without save the DeviceNet Slaves List";
    t[608] = "Select All DALI Device";
    t[609] = "Unselect All DALI Device";
    for (int n = 0; n <= 63; ++n) t[static_cast<size_t>(610 + n)] = "DALI ID Device " + std::to_string(n);
    t[758] = "DALI ID Device";
    t[759] = "Enable";
    t[761] = "Dimming Mode";
    t[762] = "Min-Max Value";
    t[763] = "Recall Level";
    // Our own notice: rows of DALI2_Access.xml beyond the tables' size are not loaded.
    t[764] =
        "Warning!! The DALI2 file holds %d Function rows and %d DALI Rule rows more than the tables can "
        "hold: they are not loaded and will be lost on OK";
    // Our own: asked before Cancel, Escape or the close box drop changes; OK refusing an
    // empty row above rules in use (the tab's name and " - " go before it).
    t[770] = "Do you want to exit without saving changes?";
    t[771] = "Error Row %d!! The row is empty, so the rows below it would be lost: fill it in or delete it";
    // How a screen reader names a row of the rule tables. (A short literal trips a false
    // -Wrestrict of g++ 12 at -O3.)
    t[772] = std::string("Row %d");
    // Our own: the function rows are named by number, and those numbers follow the rows.
    t[773] = "Set Access row %d: Function \"%s\" points at function %d, which is now \"%s\"";
    t[774] = "These rules lose the function they name (Function becomes \"0 - None\", Next Function 0):";
    t[775] = "... and %d more";
    t[776] = "Set Access row %d: Function \"%s\" points past the last function in use, %d";
    t[777] = "Functions row %d: Next Function \"%s\" points past the last function in use, %d";
    t[778] = "Set Access row %d \"%s\"";
    t[779] = "Functions row %d \"%s\" (Next Function %d)";
    t[780] = "Do you want to go on and clear them?";
    // The Recall Level header menu: each level's name follows (the Min-Max one is 604, 605).
    t[781] = "Select All ";

    t[2500] = "N";
    t[2501] = "Enable";
    t[2502] = "Dev/Sen";
    t[2503] = "Type";
    t[2504] = "Ch. Number";
    t[2505] = "Instance";
    t[2507] = "Time Send";
    t[2508] = "TimeOut";
    t[2509] = "Position";
    t[2510] = "Command";
    t[2513] = "Function";
    t[2514] = "Mnemonic";
    t[2515] = "Enable/Disable the DALI Rule";
    t[2516] = "Select the DALI object, Device or Sensor";
    t[2517] = "Select the Type of DALI Device or Sensor";
    t[2518] = "Insert the DALI Channel Number, from 0 to 63";
    t[2519] = "Instance the DALI Instance, from 0 to 31";
    t[2521] = "Insert the Time for DALI request expressed in milliseconds";
    t[2522] = "Insert the TimeOut of DALI data";
    t[2523] = "Insert the Index of Internal Data Array";
    t[2524] = "Insert the DALI Commond, from 0 to 255";
    t[2527] = "Insert the Function";
    t[2528] = "Insert a description of DALI Rule";
    t[2529] = "Set Access - Error Row %d!! The Type selected is not compatible with the Device";
    t[2530] = "Set Access - Error Row %d!! The Type selected is not compatible with the Sensor";
    t[2531] = "Set Access - Error Row %d!! Channel Number Must be Between 0 and 63";
    t[2532] = "Set Access - Error Row %d!! Instance Must be Between 0 and 31";
    t[2533] = "Set Access - Error Row %d!! Time Send Must be Between 0 and 100000000 milliseconds";
    t[2534] = "Set Access - Error Row %d!! TimeOut Must be Between 0 and 100000000 milliseconds";
    t[2535] = "Set Access - Error Row %d!! Position Must be Between 0 and %d";
    t[2536] = "Set Access - Error Row %d!! Command Must be Between 0 and 255";
    t[2539] = "N";
    t[2540] = "Function";
    t[2541] = "Condition";
    t[2542] = "Event / Value";
    t[2543] = "Next Function";
    t[2544] = "Mnemonic";
    t[2545] = "Select the Function to use";
    t[2546] = "Select the Condition to use";
    t[2547] = "Select the Event or Insert the Value to use with Condition";
    t[2548] = "Insert the Index of Next Function to Execute, 0 if no more Function must be Execute";
    t[2549] = "Insert a description of Function";
    t[2550] = "Functions - Error Row %d!! Condition cannot be empty";
    t[2551] = "Functions - Error Row %d!! Value must be a valid float value";
    t[2552] = "Functions - Error Row %d!! Next Function must be between 0 and %d";
    t[2553] = "Set Access - Error Row %d!! Function Must be between 0 and %d";
    t[2554] = "Are you sure to delete the Row number %d";
    t[2555] = "Select Device";
    t[2556] = "Set Access";
    t[2557] = "Functions";
    t[2558] = "Num Bytes";
    t[2559] = "Select the Number of Bytes, only for Sensor";
    t[2560] = "Channel";
    t[2561] = "Brightness";
    t[2562] = "Select the DALI Channel";
    t[2563] = "Insert the DALI Brightness, from 0 to 255";
    t[2564] = "Function - Error Row %d!! Condition for this Event / Value must be \"When Equal to Value\"";
    t[2565] = "Function - Error Row %d!! Condition for this Event / Value must be \"NAND Logic with Value\"";
    t[2566] = "Function - Error Row %d!! Condition for this Event / Value must be \"AND Logic with Value\"";
}

}  // namespace varnisto::default_texts
