#include "lang/default_texts.h"

namespace varnisto::default_texts {

// The configuration report and the data map, opened from the main window (40 to 43): in its
// free entries.
void add_report(std::vector<std::string>& t) {
    t[50] = "Configuration Report";
    t[51] = "Configuration";
    t[52] = "Date and time";
    t[53] = "Program version";
    t[54] = "Image size";
    t[55] = "Image checksum";
    t[56] = "bytes";
    t[57] = "The image cannot be built: ";
    t[58] = "Communication Parameters";
    t[59] = "DALI Devices (enabled)";
    t[60] = "DALI-2 Access Rules";
    t[61] = "DALI-2 Functions";
    t[62] = "Function Chains";
    t[63] = "Modbus Read Requests";
    t[64] = "Modbus Write Requests";
    t[65] = "Warnings";
    t[66] = "None";
    t[67] = "Data Map";
    t[68] = "Read data area (128 bytes)";
    t[69] = "Write data area (1540 bytes)";
    t[70] = "DALI-2 data array (positions 0 to 1440)";
    t[71] = "Free";
    t[72] = "Used";
    t[73] = "Used twice";
    t[74] = "Shared, on different bits";
    t[75] = "Row";
    t[76] = "Bytes";
    t[77] = "Yes";
    t[78] = "No";
    t[79] = "end";
    t[80] = "back to ";
    t[81] = "Close";
    t[82] = "Save Configuration Report";
    t[83] = "HTML report (*.html)";
    t[84] = "PDF report (*.pdf)";
    t[85] = "Free bytes: ";
    t[86] = "Data check";
    t[87] = "OK";
    t[88] = "Positions";
    t[89] = "Byte";
}

}  // namespace varnisto::default_texts
