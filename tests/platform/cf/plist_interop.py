#!/usr/bin/env python3
"""Property list interop with plistlib for the platform::cf tests.

  plist_interop.py write-xml FILE     writes the reference tree as XML
  plist_interop.py write-binary FILE  writes it as a binary property list
  plist_interop.py check FILE         reads FILE and exits 0 when it holds the reference tree
  plist_interop.py mac-roman          prints the code point of each byte 0..255, one a line

The reference tree is the one CfPropertyListTest builds; keep the two in step.
"""
import plistlib
import sys


def reference_tree():
    return {
        "string": "plain",
        "empty": "",
        "entities": "<a href=\"x\">&amp; 'quoted' \t tab</a>",
        "non-ASCII key Grüße ☃": "Ünïcödé ☃ 𝄞 ÿ",
        "integers": [0, 1, -1, -123456789, 2147483647, -2147483648, 9007199254740993,
                     -9223372036854775808],
        "reals": [1.5, -0.25, 1e300, 0.1, -2.5e-300],
        "booleans": [True, False],
        "data": bytes((i * 7 + 3) % 256 for i in range(1 << 20)),
        "empty data": b"",
        "nested": {"array": [[], {}, ["deep", {"k": 1}]], "number": 7},
    }


def main():
    mode = sys.argv[1]
    if mode == "mac-roman":
        for byte in range(256):
            print(ord(bytes([byte]).decode("mac_roman")))
        return 0
    path = sys.argv[2]
    if mode in ("write-xml", "write-binary"):
        fmt = plistlib.FMT_XML if mode == "write-xml" else plistlib.FMT_BINARY
        with open(path, "wb") as f:
            plistlib.dump(reference_tree(), f, fmt=fmt)
        return 0
    if mode == "check":
        with open(path, "rb") as f:
            tree = plistlib.load(f)
        expected = reference_tree()
        if tree == expected:
            return 0
        for key in sorted(set(tree) | set(expected)):
            if tree.get(key) != expected.get(key):
                print("differs at %r: %r" % (key, str(tree.get(key))[:200]))
        return 1
    print("unknown mode " + mode)
    return 2


if __name__ == "__main__":
    sys.exit(main())
