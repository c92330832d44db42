#!/usr/bin/python3
"""A Modbus RTU slave from pymodbus on a serial port, for the line tests.

modbus_slave.py PORT SLAVES LOG

SLAVES is JSON: {"1": {"hr": {"0": 4660}, "ir": {}, "co": {"0": 1}, "di": {}}, ...}; each slave
answers at the addresses it names and refuses the others with exception 2 (illegal data
address); slave IDs it does not name stay silent. Every request a slave takes is appended to
LOG as "slave function address count" before it is answered. Prints "ready" once the port is open;
ends by itself after 120 s.
"""
import asyncio
import json
import sys

from pymodbus.datastore import ModbusServerContext, ModbusSlaveContext, ModbusSparseDataBlock
from pymodbus.server import StartAsyncSerialServer
from pymodbus.transaction import ModbusRtuFramer

LIFETIME_S = 120


class LoggingContext(ModbusSlaveContext):
    def __init__(self, slave, log, **kwargs):
        super().__init__(zero_mode=True, **kwargs)
        self.slave = slave
        self.log = log

    def validate(self, fc_as_hex, address, count=1):
        with open(self.log, "a", encoding="ascii") as f:
            f.write(f"{self.slave} {fc_as_hex} {address} {count}\n")
        return super().validate(fc_as_hex, address, count)


def block(values):
    # An empty sparse block would take any address: keep one value far away instead.
    data = {int(k): int(v) for k, v in values.items()} or {65535: 0}
    return ModbusSparseDataBlock(data)


async def main(port, slaves, log):
    contexts = {
        int(sid): LoggingContext(int(sid), log, **{kind: block(s.get(kind, {})) for kind in ("hr", "ir", "co", "di")})
        for sid, s in slaves.items()
    }
    context = ModbusServerContext(slaves=contexts, single=False)
    server = await StartAsyncSerialServer(
        context=context,
        framer=ModbusRtuFramer,
        port=port,
        baudrate=19200,
        ignore_missing_slaves=True,
        defer_start=True,
    )
    await server.start()
    print("ready", flush=True)
    try:
        await asyncio.wait_for(server.serve_forever(), LIFETIME_S)
    except asyncio.TimeoutError:
        pass


if __name__ == "__main__":
    asyncio.run(main(sys.argv[1], json.loads(sys.argv[2]), sys.argv[3]))
