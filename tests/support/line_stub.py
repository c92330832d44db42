#!/usr/bin/python3
"""Stubs on a serial port for the line tests, where no real slave can stand in.

line_stub.py bad-crc PORT  answers each request for registers with one register whose CRC is wrong
line_stub.py hold PORT     holds the port exclusively (TIOCEXCL and flock), as another program would
line_stub.py silent PORT   takes every request and never answers; prints "request HEX" for each
line_stub.py malformed PORT  answers each 8-byte request with a frame of a good CRC chosen by the
                           request's address: 0 a byte count too large, 1 another slave's answer,
                           2 another function's, 3 exception 42, 4 register 0x1234 (a right answer),
                           5 a byte count of 0, 6 exception 0, 7 an exception to another function,
                           8 a write echo with another address, 9 a frame that breaks off

Prints "ready" once the port is open; ends on SIGTERM or by itself after 120 s.
"""
import fcntl
import os
import signal
import sys
import termios
import time

import serial

LIFETIME_S = 120


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def requests(port):
    """The open line, and each 8-byte request read from it until the stub's lifetime ends."""
    line = serial.Serial(port, 19200, timeout=0.05)
    print("ready", flush=True)
    end = time.monotonic() + LIFETIME_S
    request = b""
    while time.monotonic() < end:
        request += line.read(8 - len(request))
        if len(request) == 8:
            yield line, request
            request = b""


def with_crc(frame):
    crc = crc16(frame)
    return frame + bytes([crc & 0xFF, crc >> 8])


def bad_crc(port):
    for line, request in requests(port):
        answer = bytes([request[0], request[1], 2, 0x12, 0x34])
        crc = crc16(answer) ^ 0xFFFF  # every bit of the CRC wrong
        line.write(answer + bytes([crc & 0xFF, crc >> 8]))


def silent(port):
    for _, request in requests(port):
        print("request " + request.hex(), flush=True)


def malformed(port):
    for line, request in requests(port):
        slave, function, address = request[0], request[1], (request[2] << 8) | request[3]
        answer = {
            0: bytes([slave, function, 4, 0x12, 0x34, 0x56, 0x78]),
            1: bytes([slave + 1, function, 2, 0x12, 0x34]),
            2: bytes([slave, function + 1, 2, 0x12, 0x34]),
            3: bytes([slave, function | 0x80, 42]),
            4: bytes([slave, function, 2, 0x12, 0x34]),
            5: bytes([slave, function, 0]),
            6: bytes([slave, function | 0x80, 0]),
            7: bytes([slave, (function + 1) | 0x80, 2]),
            8: bytes([slave, function, 0, 9]) + request[4:6],
        }.get(address)
        if answer is not None:
            line.write(with_crc(answer))
        elif address == 9:
            line.write(bytes([slave, function, 2, 0x12]))


def hold(port):
    fd = os.open(port, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    fcntl.ioctl(fd, termios.TIOCEXCL)

    def release(*_):
        # The flag stays on the terminal after close while socat holds its other side.
        fcntl.ioctl(fd, termios.TIOCNXCL)
        os.close(fd)
        sys.exit(0)

    signal.signal(signal.SIGTERM, release)
    print("ready", flush=True)
    time.sleep(LIFETIME_S)
    release()


if __name__ == "__main__":
    {"bad-crc": bad_crc, "hold": hold, "silent": silent, "malformed": malformed}[sys.argv[1]](sys.argv[2])
