#include "lang/default_texts.h"

namespace varnisto::default_texts {

// The configuration report and the data map.
void add_report(std::vector<std::string>& t) {
    t[2600] = "Configuration Report";
    t[2601] = "Configuration";
    t[2602] = "Date and time";
    t[2603] = "Program version";
    t[2604] = "Image size";
    t[2605] = "Image checksum";
    t[2606] = "bytes";
    t[2607] = "The image cannot be built: ";
    t[2608] = "Communication Parameters";
    t[2609] = "DALI Devices (enabled)";
    t[2610] = "DALI-2 Access Rules";
    t[2611] = "DALI-2 Functions";
    t[2612] = "Function Chains";
    t[2613] = "Modbus Read Requests";
    t[2614] = "Modbus Write Requests";
    t[2615] = "Warnings";
    t[2616] = "None";
    t[2617] = "Data Map";
    t[2618] = "Read data area (128 bytes)";
    t[2619] = "Write data area (1540 bytes)";
    t[2620] = "DALI-2 data array (positions 0 to 1440)";
    t[2621] = "Free";
    t[2622] = "Used";
    t[2623] = "Used twice";
    t[2624] = "Shared, on different bits";
    t[2625] = "Row";
    t[2626] = "Bytes";
    t[2627] = "Yes";
    t[2628] = "No";
    t[2629] = "end";
    t[2630] = "back to ";
    t[2631] = "Close";
    t[2632] = "Save Configuration Report";
    t[2633] = "HTML report (*.html)";
    t[2634] = "PDF report (*.pdf)";
    t[2635] = "Free bytes: ";
    t[2636] = "Data check";
    t[2637] = "OK";
    t[2638] = "Positions";
    t[2639] = "Byte";
}

}  // namespace varnisto::default_texts
