#!/usr/bin/env python3
"""Has rtas_host write the test bundle's controls chunk through the group's selector 66, then
decodes it with struct alone: the header words the group and the type write (plug-in number,
manufacturer, plug-in id, type id, chunk id, 0) in machine order, then the level control as a
big-endian double under its id."""
import struct
import subprocess
import sys

host, bundle, path = sys.argv[1], sys.argv[2], sys.argv[3]
subprocess.run([host, "--bundle", bundle, "chunk", "--force", path], check=True)
data = open(path, "rb").read()


def code(text):
    return struct.unpack(">I", text.encode("ascii"))[0]


failures = []
size, number, manufacturer, plug_in, type_id, chunk_id, zero = struct.unpack_from("=iiIIIIi", data, 0)
expected = [(size, len(data), "size"), (number, 1, "plug-in number"), (manufacturer, code("BNRT"), "manufacturer"),
            (plug_in, code("prb1"), "plug-in id"), (type_id, code("Prb1"), "type id"),
            (chunk_id, code("elck"), "chunk id"), (zero, 0, "word at 24")]
for got, want, name in expected:
    if got != want:
        failures.append(f"{name}: {got:#x}, expected {want:#x}")
payload = data[56:]
if struct.unpack_from(">I", payload, 0)[0] != 0x01010101:
    failures.append("marker")
if payload[4:12] != b"d_levl\0\0":
    failures.append(f"key field {payload[4:12]!r}")
elif abs(struct.unpack_from(">d", payload, 12)[0] - 50.0) > 1e-6:   # the default through the 32-bit value
    failures.append(f"level {struct.unpack_from('>d', payload, 12)[0]}")
if len(payload) != 20:
    failures.append(f"payload of {len(payload)} bytes (the bypass must stay out)")
for f in failures:
    print("FAIL:", f)
print("chunk header decoded" if not failures else "chunk does not decode")
sys.exit(1 if failures else 0)
