#!/usr/bin/env python3
"""Runs the chunk sample writer, then decodes its chunk with struct alone and compares the
entries with the list the writer was given: header in machine order, marker, key fields padded
to 4 from the payload start, big-endian values."""
import re
import struct
import subprocess
import sys

writer, folder = sys.argv[1], sys.argv[2]
subprocess.run([writer, folder], check=True)
data = open(folder + "/chunk.bin", "rb").read()
wanted = []
for line in open(folder + "/entries.txt"):
    m = re.match(r"^(\w) \[(.*)\] (\S+)$", line.rstrip("\n"))
    wanted.append((m.group(1), m.group(2), float(m.group(3))))

failures = []
size, plug_in_number = struct.unpack_from("=ii", data, 0)
if size != len(data):
    failures.append(f"size word {size}, file {len(data)} bytes")
if plug_in_number != 3:
    failures.append(f"header word {plug_in_number} was overwritten")
payload = data[56:]
if struct.unpack_from(">I", payload, 0)[0] != 0x01010101:
    failures.append("marker")

found = []
pos = 4
while pos < len(payload):
    end = payload.index(b"\0", pos)
    text = payload[pos:end].decode("latin-1")
    pos = (end + 1 + 3) // 4 * 4
    kind, key = text[0], text[2:]
    if text[1] != "_":
        failures.append(f"separator of {text!r}")
    if any(payload[end:pos]):
        failures.append(f"padding of {text!r} not zero")
    if kind == "d":
        (value,) = struct.unpack_from(">d", payload, pos)
        pos += 8
    elif kind == "l":
        (value,) = struct.unpack_from(">i", payload, pos)
        pos += 4
    else:
        failures.append(f"kind {kind!r}")
        break
    found.append((kind, key, float(value)))

if pos != len(payload):
    failures.append(f"entries end at {pos}, payload is {len(payload)} bytes")
if len(found) != len(wanted):
    failures.append(f"{len(found)} entries decoded, {len(wanted)} written")
for f, w in zip(found, wanted):
    if f != w:  # %.17g gives every double back exactly
        failures.append(f"decoded {f}, written {w}")

for f in failures:
    print("FAIL:", f)
print(f"{len(found)} entries decoded" if not failures else "chunk does not decode")
sys.exit(1 if failures else 0)
