# Which records the cleaning must leave marked, worked out from a copy of the base taken before
# it: the rules restated independently, on the raw bytes. Prints every disagreement.
# usage: oracle.py BEFORE AFTER YYYY-MM-DD KEPT-KIND,... [KEPT-KIND-NUMBER...]
# (the kinds as IDDOCDEF stores them, and the numbers n of the kept tables DHn and DTn)
import os
import struct
import sys


def read(path):
    b = open(path, "rb").read()
    count, header, length = struct.unpack("<IHH", b[4:12])
    fields, offset, p = {}, 1, 32
    while b[p] != 0x0D:
        name = b[p:p + 11].split(b"\0")[0].decode()
        fields[name] = (offset, b[p + 16])
        offset += b[p + 16]
        p += 32
    out = []
    for i in range(count):
        r = b[header + i * length:header + (i + 1) * length]
        out.append((r[0:1] == b"*", {n: r[o:o + w] for n, (o, w) in fields.items()}))
    return out


def old(value, cut):
    s = value.decode("ascii", "replace")
    return len(s) == 8 and s.isdigit() and s < cut


before, after, cut = sys.argv[1], sys.argv[2], sys.argv[3].replace("-", "")
kept = {k.encode().rstrip(b" ") for k in sys.argv[4].split(",") if k}
journal = read(os.path.join(before, "1SJOURN.DBF"))
old_docs = {f["IDDOC"].rstrip(b" "): f["IDDOCDEF"].rstrip(b" ")
            for dead, f in journal if not dead and old(f["DATE"], cut)}
bad = 0
for name in sorted(os.listdir(before)):
    if not name.endswith(".DBF"):
        continue
    table = name[:-4]
    rows = read(os.path.join(before, name))
    marked = [dead for dead, _ in read(os.path.join(after, name))]
    for i, (dead, f) in enumerate(rows):
        doc = f.get("IDDOC", b"").rstrip(b" ")
        if table.startswith(("DH", "DT")):
            goes = doc in old_docs and table[2:] not in sys.argv[5:]
        elif table.startswith("RA"):
            goes = doc in old_docs and old_docs[doc] not in kept
        elif table.startswith("RG"):
            goes = old(f["PERIOD"], cut)
        elif table == "1SJOURN":
            goes = old(f["DATE"], cut) and f["IDDOCDEF"].rstrip(b" ") not in kept
        elif table in ("1SENTRY", "1SOPER"):
            goes = old(f["DATE"], cut)
        elif table == "1SCONST":
            goes = old(f["DATE"], cut) and f["OBJID"].rstrip(b" ") != b"     0"
        elif table == "1SCRDOC":
            goes = old(f["CHILDDATE"], cut)
        else:
            goes = False
        if marked[i] != (dead or goes):
            bad += 1
            print(table, i, "marked" if marked[i] else "kept", "expected", not marked[i])
print("records checked", sum(len(read(os.path.join(before, n))) for n in os.listdir(before)
                              if n.endswith(".DBF")))
sys.exit(1 if bad else 0)
