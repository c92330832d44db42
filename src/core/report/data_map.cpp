#include "report/data_map.h"

#include "formats/dali2_access_format.h"
#include "util/int_text.h"

namespace varnisto::report {

AreaMap dali_area_map(const std::vector<AccessRule>& rules) {
    AreaMap map;
    map.size = Dali_Array_Size;
    for (size_t i = 0; i < rules.size() && rules[i].in_use(); ++i) {
        const AccessRule& r = rules[i];
        if (!r.Enable) continue;
        const auto p = parse_integer(r[Acc_Position]);
        if (!p || *p < 0 || *p >= Dali_Array_Size) continue;
        const bool two =
            dali2_access::builder_is_sensor(r[Acc_DeviceSensor]) && parse_integer_or(r[Acc_NumBytes], 0) == 2;
        add_area_user(map, static_cast<int>(i) + 1, r[Acc_Mnemonic], *p * 8, (*p + (two ? 2 : 1)) * 8 - 1);
    }
    index_area_bytes(map);
    return map;
}

DataMap make_data_map(const ModbusTables& modbus, const RuleTables& rules) {
    return {read_area_map(modbus.read), write_area_map(modbus.write), dali_area_map(rules.access)};
}

}  // namespace varnisto::report
