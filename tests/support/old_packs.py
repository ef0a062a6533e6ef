#!/usr/bin/env python3
"""Writes the 1990s pack forms no free tool on Debian writes: RAR (version 4) and LHA
(-lh0-, level 0), each member stored as it is, as the tests and benchmarks need them.

    old_packs.py rar|lha OUT DIR    packs the files under DIR (links left out), names
                                    relative to it, in sorted order, with DOS separators
                                    ("SUB\\X.ANS")
"""
import os
import struct
import sys
import zlib

DOS_TIME = (1996 - 1980) << 25 | 1 << 21 | 1 << 16  # 1 January 1996, midnight
ARCHIVE_ATTRIBUTE = 0x20


def crc16(data):
    """The CRC-16 LHA keeps of a member's data (polynomial 0xA001, reflected)."""
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def lha(members):
    out = b""
    for name, data in members:
        # After the header's size and sum: method, sizes, time, attribute, level 0, name.
        body = b"-lh0-" + struct.pack("<IIIBBB", len(data), len(data), DOS_TIME,
                                      ARCHIVE_ATTRIBUTE, 0, len(name))
        body += name + struct.pack("<H", crc16(data))
        out += bytes([len(body), sum(body) & 0xFF]) + body + data
    return out + b"\0"


def rar_block(kind, flags, fields):
    """One RAR 4 block: its CRC (the low half of the CRC-32 of all after it), type,
    flags, size, fields."""
    rest = struct.pack("<BHH", kind, flags, 7 + len(fields)) + fields
    return struct.pack("<H", zlib.crc32(rest) & 0xFFFF) + rest


def rar(members):
    out = b"Rar!\x1a\x07\x00" + rar_block(0x73, 0, b"\0" * 6)
    for name, data in members:
        # Packed and unpacked size, host DOS, CRC-32, time, version 2.0, stored (0x30).
        fields = struct.pack("<IIBIIBBHI", len(data), len(data), 0, zlib.crc32(data),
                             DOS_TIME, 20, 0x30, len(name), ARCHIVE_ATTRIBUTE) + name
        out += rar_block(0x74, 0x8000, fields) + data  # 0x8000: data follows the block
    return out + rar_block(0x7B, 0x4000, b"")


def members_of(folder):
    found = []
    for root, _, files in os.walk(folder):
        for f in files:
            path = os.path.join(root, f)
            if os.path.islink(path):
                continue  # neither form keeps a link as tar does
            name = os.path.relpath(path, folder).replace(os.sep, "\\")
            found.append((os.fsencode(name), open(path, "rb").read()))
    return sorted(found)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("rar", "lha"):
        sys.exit(__doc__)
    write = rar if sys.argv[1] == "rar" else lha
    with open(sys.argv[2], "wb") as f:
        f.write(write(members_of(sys.argv[3])))


if __name__ == "__main__":
    main()
