#!/usr/bin/env python3
"""What a Windows build says about itself, read back from the exe's
resources: the version resource (Explorer's Details tab) and the
application manifest.

- Version: fixed file and product version equal to VERSION; a German string
  block (040704b0) with ProductName "Tastwerk", a German FileDescription,
  FileVersion and ProductVersion VERSION, LegalCopyright as in LICENSE,
  OriginalFilename tastwerk.exe; the translation German/Unicode.
- Manifest: well-formed XML, run asInvoker, supportedOS Windows 7 to 11.

Usage: pe_ressource.py EXE VERSION LICENSE
"""
import struct
import sys
import xml.etree.ElementTree as ET

RT_VERSION, RT_MANIFEST = 16, 24
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


def resources(data):
    """{type id: [(language, bytes)]} from the PE's resource directory."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    sections, opt_size = struct.unpack_from("<H12xH", data, pe + 6)
    opt = pe + 24
    magic = struct.unpack_from("<H", data, opt)[0]
    dirs = opt + (96 if magic == 0x10B else 112)
    rsrc_rva, _ = struct.unpack_from("<II", data, dirs + 2 * 8)
    if rsrc_rva == 0:
        return {}
    table = opt + opt_size
    spans = []
    for i in range(sections):
        vsize, vaddr, rsize, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        spans.append((vaddr, max(vsize, rsize), raw))

    def offset(rva):
        for vaddr, size, raw in spans:
            if vaddr <= rva < vaddr + size:
                return raw + rva - vaddr
        raise ValueError(f"RVA {rva:#x} in no section")

    base = offset(rsrc_rva)

    def entries(at):
        named, ids = struct.unpack_from("<HH", data, base + at + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + at + 16 + 8 * i)
            yield name, target

    found = {}
    for typ, t in entries(0):
        for _, n in entries(t & 0x7FFFFFFF):
            for lang, leaf in entries(n & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                found.setdefault(typ, []).append((lang, data[offset(rva):offset(rva) + size]))
    return found


def version_tree(blob, at=0):
    """One node of a VS_VERSIONINFO tree: (key, value, children)."""
    length, value_length, kind = struct.unpack_from("<HHH", blob, at)
    end = at + length
    p = at + 6
    key_end = p
    while blob[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = blob[p:key_end].decode("utf-16-le")
    p = (key_end + 2 + 3) & ~3
    if kind == 1:  # text, length in characters
        value = blob[p:p + 2 * value_length].decode("utf-16-le").rstrip("\0")
        p += 2 * value_length
    else:
        value = blob[p:p + value_length]
        p += value_length
    children = []
    p = (p + 3) & ~3
    while p < end:
        child, size = version_tree(blob, p)
        children.append(child)
        p = (p + size + 3) & ~3
    return (key, value, children), length


def check_version(blob, version, copyright_line):
    fails = []
    (key, fixed, children), _ = version_tree(blob)
    if key != "VS_VERSION_INFO":
        return [f"version resource begins with {key!r}"]
    sig, _, fms, fls, pms, pls = struct.unpack_from("<IIIIII", fixed)
    major, minor, patch = (int(x) for x in version.split("."))
    want_ms, want_ls = major << 16 | minor, patch << 16
    if sig != 0xFEEF04BD:
        fails.append("no VS_FIXEDFILEINFO")
    if (fms, fls, pms, pls) != (want_ms, want_ls, want_ms, want_ls):
        fails.append(f"fixed versions {fms:#x}.{fls:#x} / {pms:#x}.{pls:#x}, want {version}.0")
    blocks = {k: c for k, _, c in children}
    strings = {}
    for lang, _, items in blocks.get("StringFileInfo", []):
        strings[lang] = {k: v for k, v, _ in items}
    german = strings.get("040704b0")
    if german is None:
        return fails + [f"no German (040704b0) string block, only {sorted(strings)}"]
    want = {"ProductName": "Tastwerk", "FileVersion": version, "ProductVersion": version,
            "LegalCopyright": copyright_line, "OriginalFilename": "tastwerk.exe"}
    for k, v in want.items():
        if german.get(k) != v:
            fails.append(f"{k} is {german.get(k)!r}, want {v!r}")
    if "Funktionszuordnung" not in german.get("FileDescription", ""):
        fails.append(f"FileDescription {german.get('FileDescription')!r} is not the German one")
    translation = [v for k, v, _ in blocks.get("VarFileInfo", []) if k == "Translation"]
    if translation != [struct.pack("<HH", 0x0407, 1200)]:
        fails.append(f"translation {translation!r}, want German (0x0407) in Unicode (1200)")
    return fails


def check_manifest(blob):
    fails = []
    try:
        root = ET.fromstring(blob)
    except ET.ParseError as e:
        return [f"manifest is no XML: {e}"]
    levels = [e.get("level") for e in root.iter("{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        fails.append(f"execution level {levels}, want asInvoker")
    ids = {e.get("Id").lower() for e in root.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")}
    missing = [name for guid, name in SUPPORTED_OS.items() if guid not in ids]
    if missing:
        fails.append(f"supportedOS lacks {missing}")
    return fails


def main():
    exe, version, licence = sys.argv[1:4]
    with open(licence) as f:
        copyright_line = next(l.strip() for l in f if l.startswith("Copyright "))
    with open(exe, "rb") as f:
        found = resources(f.read())
    fails = []
    versions, manifests = found.get(RT_VERSION, []), found.get(RT_MANIFEST, [])
    if len(versions) != 1:
        fails.append(f"{len(versions)} version resources, want 1")
    else:
        fails += check_version(versions[0][1], version, copyright_line)
    if len(manifests) != 1:
        fails.append(f"{len(manifests)} manifests, want 1")
    else:
        fails += check_manifest(manifests[0][1])
    for f in fails:
        print(f"{exe}: {f}", file=sys.stderr)
    print(f"pe_ressource {exe}: {len(fails)} failure(s)")
    sys.exit(1 if fails else 0)


if __name__ == "__main__":
    main()
