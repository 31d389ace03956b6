#!/usr/bin/env python3
"""The header of a Windows build: the right PE format and machine, the
console subsystem, and no DLL imported beyond Windows' own.

Usage: pe_kopf.py OBJDUMP EXE (i686|x86_64)
"""
import re
import subprocess
import sys

objdump, exe, arch = sys.argv[1:4]
FORMAT = {"i686": ("pei-i386", "(PE32)"), "x86_64": ("pei-x86-64", "(PE32+)")}[arch]
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "ntdll.dll"}

head = subprocess.run([objdump, "-p", exe], capture_output=True, text=True, check=True).stdout
fails = []
if f"file format {FORMAT[0]}" not in head:
    fails.append(f"not {FORMAT[0]}")
if not re.search(r"^Magic\s+\S+\s+" + re.escape(FORMAT[1]), head, re.M):
    fails.append(f"not {FORMAT[1]}")
if not re.search(r"^Subsystem\s+00000003\s+\(Windows CUI\)", head, re.M):
    fails.append("not a console program")
dlls = re.findall(r"DLL Name: (\S+)", head)
if not dlls:
    fails.append("no imports found")
foreign = [d for d in dlls if d.lower() not in SYSTEM_DLLS]
if foreign:
    fails.append(f"imports DLLs beyond Windows' own: {foreign}")
print(f"{exe}: {FORMAT[0]} {FORMAT[1]}, imports {dlls}")
for f in fails:
    print(f, file=sys.stderr)
sys.exit(1 if fails else 0)
