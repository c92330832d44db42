#!/usr/bin/python3
"""Stubs on a serial port for the line tests, where no real slave can stand in.

line_stub.py bad-crc PORT  answers each request for registers with one register whose CRC is wrong
line_stub.py hold PORT     holds the port exclusively (TIOCEXCL and flock), as another program would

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


def bad_crc(port):
    line = serial.Serial(port, 19200, timeout=0.05)
    print("ready", flush=True)
    end = time.monotonic() + LIFETIME_S
    request = b""
    while time.monotonic() < end:
        request += line.read(8 - len(request))
        if len(request) < 8:
            continue
        answer = bytes([request[0], request[1], 2, 0x12, 0x34])
        crc = crc16(answer) ^ 0xFFFF  # every bit of the CRC wrong
        line.write(answer + bytes([crc & 0xFF, crc >> 8]))
        request = b""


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
    {"bad-crc": bad_crc, "hold": hold}[sys.argv[1]](sys.argv[2])
