#!/usr/bin/env python3
"""FXP/FXB blocks through Python's struct module, for the wrapper's codec tests.

  fxp_struct.py unpack FILE          prints the fields of a program or bank, one "name value" a line
  fxp_struct.py write KIND FILE ID N writes a block for plug-in id ID (four characters) with N
                                     parameters: KIND is program-chunk, bank-chunk, nan-program,
                                     half-program (a program cut inside its values)
"""
import math
import struct
import sys

PROGRAM_HEAD = ">4si4si4sii28s"
BANK_HEAD = ">4si4si4sii128s"


def name_of(field):
    return field.split(b"\0", 1)[0].decode("latin-1")


def unpack_program(data, prefix=""):
    magic, size, fmt, version, fxid, fxversion, count, name = struct.unpack_from(PROGRAM_HEAD, data)
    values = struct.unpack_from(">%df" % count, data, 56)
    print("%smagic %s" % (prefix, magic.decode()))
    print("%ssize %d" % (prefix, size))
    print("%sformat %s" % (prefix, fmt.decode()))
    print("%sversion %d" % (prefix, version))
    print("%sid %s" % (prefix, fxid.decode("latin-1")))
    print("%sfxversion %d" % (prefix, fxversion))
    print("%scount %d" % (prefix, count))
    print("%sname %s" % (prefix, name_of(name)))
    print("%svalues %s" % (prefix, " ".join("%.9g" % v for v in values)))
    return 56 + 4 * count


def unpack(path):
    data = open(path, "rb").read()
    print("length %d" % len(data))
    fmt = data[8:12]
    if fmt == b"FxCk":
        unpack_program(data)
    elif fmt == b"FxBk":
        magic, size, fmt, version, fxid, fxversion, count, _ = struct.unpack_from(BANK_HEAD, data)
        print("magic %s" % magic.decode())
        print("size %d" % size)
        print("format %s" % fmt.decode())
        print("version %d" % version)
        print("id %s" % fxid.decode("latin-1"))
        print("fxversion %d" % fxversion)
        print("count %d" % count)
        offset = 156
        for i in range(count):
            offset += unpack_program(data[offset:], "program%d." % i)
    else:
        print("unknown format %r" % fmt)
        return 1
    return 0


def write(kind, path, fxid, params):
    fxid = fxid.encode("latin-1")
    name = b"From Python"
    if kind == "program-chunk":
        chunk = b"chunk of the plug-in"
        data = struct.pack(PROGRAM_HEAD, b"CcnK", 52 + len(chunk), b"FPCh", 1, fxid, 1, params, name)
        data += struct.pack(">i", len(chunk)) + chunk
    elif kind == "bank-chunk":
        chunk = b"bank chunk"
        data = struct.pack(BANK_HEAD, b"CcnK", 152 + len(chunk), b"FBCh", 1, fxid, 1, 1, b"")
        data += struct.pack(">i", len(chunk)) + chunk
    elif kind in ("nan-program", "half-program"):
        values = [0.25] * params
        values[1] = math.nan
        data = struct.pack(PROGRAM_HEAD, b"CcnK", 48 + 4 * params, b"FxCk", 1, fxid, 1, params, name)
        data += struct.pack(">%df" % params, *values)
        if kind == "half-program":
            data = data[:56 + 4 * (params // 2) + 2]
            data = data[:4] + struct.pack(">i", len(data) - 8) + data[8:]
    else:
        print("unknown kind " + kind)
        return 2
    open(path, "wb").write(data)
    return 0


def main():
    if sys.argv[1] == "unpack":
        return unpack(sys.argv[2])
    if sys.argv[1] == "write":
        return write(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]))
    return 2


if __name__ == "__main__":
    sys.exit(main())
