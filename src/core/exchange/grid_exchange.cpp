#include "exchange/grid_exchange.h"

#include "dali/dali_grids.h"

namespace varnisto::exchange {

void collect_grid(TableId id, const Grid& grid, ProjectTables& tables) {
    switch (id) {
        case TableId::Devices:
            tables.devices = collect_device_grid(grid);
            return;
        case TableId::Access:
            tables.rules.access = collect_access_grid(grid);
            return;
        case TableId::Functions:
            tables.rules.functions = collect_function_grid(grid);
            return;
        case TableId::Read:
            tables.modbus.read = collect_read_grid(grid);
            return;
        case TableId::Write:
            tables.modbus.write = collect_write_grid(grid);
            return;
    }
}

void fill_grid(TableId id, Grid& grid, const ProjectTables& tables) {
    switch (id) {
        case TableId::Devices:
            fill_device_grid(grid, tables.devices);
            return;
        case TableId::Access:
            fill_access_grid(grid, tables.rules.access);
            return;
        case TableId::Functions:
            fill_function_grid(grid, tables.rules.functions);
            return;
        case TableId::Read:
            fill_read_grid(grid, tables.modbus.read);
            return;
        case TableId::Write:
            fill_write_grid(grid, tables.modbus.write);
            return;
    }
}

}  // namespace varnisto::exchange
