# Tables as other software writes them, for the driver's format tests: python3-dbf in dBASE III,
# FoxPro and Visual FoxPro form, each in Windows-1251 and cp866, with memo files; and a dBASE 7
# file and a dBASE IV file with its memo packed by hand (python3-dbf writes neither).
#   python_tables.py write DIR       writes the tables
#   python_tables.py read DIR NAME   prints, per reader, the names of the live and deleted records
import datetime
import os
import struct
import sys

import dbf
import dbfread

NOTE = "Длинная заметка " * 40  # over several memo blocks

PEOPLE = [
    ("Петров", 42, datetime.date(2004, 5, 1), True, NOTE),
    ("Smith", -7, None, False, ""),
    ("Иванов", 5, datetime.date(2006, 1, 2), False, "Коротко"),
]


def write(folder):
    for kind in ("db3", "fp", "vfp"):
        for cp in ("cp1251", "cp866"):
            path = os.path.join(folder, "%s_%s.dbf" % (kind, cp[2:]))
            if kind == "vfp":
                fields = "NAME C(20); QTY I; STAMP T; PRICE Y; RATE B; NOTE M; PIC G"
            else:
                fields = "NAME C(20); QTY N(5,0); BORN D; OK L; NOTE M"
            table = dbf.Table(path, fields, dbf_type=kind, codepage=cp)
            table.open(dbf.READ_WRITE)
            for name, qty, born, ok, note in PEOPLE:
                if kind == "vfp":
                    stamp = datetime.datetime(2004, 5, 1, 13, 45, 7) if born else None
                    table.append((name, qty, stamp, qty / 4, qty / 8, note,
                                  b"\x00\x01bin" if ok else b""))
                else:
                    table.append((name, qty, born, ok, note))
            table.close()
    write_level7(os.path.join(folder, "db7_866.dbf"))
    write_dbase4(os.path.join(folder, "db4_1251"))


def write_level7(path):
    # dBASE 7: a 68-byte header, 48-byte field descriptors; integers big-endian with the sign bit
    # flipped, doubles big-endian with the sign bit flipped (negatives: every bit).
    fields = [(b"NAME", b"C", 10), (b"N", b"I", 4), (b"X", b"O", 8)]
    def double(v):
        bits = struct.unpack(">Q", struct.pack(">d", v))[0]
        bits = bits ^ (1 << 63) if v >= 0 else bits ^ 0xFFFFFFFFFFFFFFFF
        return struct.pack(">Q", bits)
    rows = [("Петров", 42, 2.5), ("Smith", -7, -0.125)]
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 68 + 48 * len(fields) + 1
    out = bytearray(struct.pack("<B3BIHH", 0x04, 124, 5, 1, len(rows), header_length,
                                record_length))
    out += bytes(17) + bytes([0x65]) + bytes(2)
    out += b"DB866RU0".ljust(32, b"\0") + bytes(4)
    for name, kind, width in fields:
        out += name.ljust(32, b"\0") + kind + bytes([width, 0]) + bytes(13)
    out += b"\r"
    for name, n, x in rows:
        out += b" " + name.encode("cp866").ljust(10, b" ")
        out += struct.pack(">I", (n & 0xFFFFFFFF) ^ 0x80000000) + double(x)
    out += b"\x1a"
    with open(path, "wb") as f:
        f.write(out)


def write_dbase4(stem):
    # dBASE IV with memo: the .DBT's block size at byte 20, each memo a block starting
    # FF FF 08 00 and its length (the eight header bytes included).
    block = 512
    note = NOTE.encode("cp1251")
    memo = bytearray(struct.pack("<I", 3) + bytes(16) + struct.pack("<H", block))
    memo = memo.ljust(block, b"\0")
    memo += b"\xff\xff\x08\x00" + struct.pack("<I", len(note) + 8) + note
    memo = memo.ljust(3 * block, b"\0")
    with open(stem + ".dbt", "wb") as f:
        f.write(memo)
    fields = [(b"NAME", b"C", 10), (b"NOTE", b"M", 10)]
    rows = [("Петров", b"         1"), ("Smith", b" " * 10)]
    header = struct.pack("<B3BIHH", 0x8B, 124, 5, 1, len(rows), 32 + 32 * len(fields) + 1, 21)
    out = bytearray(header + bytes(17) + bytes([0xC9]) + bytes(2))
    for name, kind, width in fields:
        out += name.ljust(11, b"\0") + kind + bytes(4) + bytes([width, 0]) + bytes(14)
    out += b"\r"
    for name, pointer in rows:
        out += b" " + name.encode("cp1251").ljust(10, b" ") + pointer
    out += b"\x1a"
    with open(stem + ".dbf", "wb") as f:
        f.write(out)


def read(folder, name):
    path = os.path.join(folder, name + ".dbf")
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    live = [r.name.strip() for r in table if not dbf.is_deleted(r)]
    gone = [r.name.strip() for r in table if dbf.is_deleted(r)]
    table.close()
    print("dbf live=%s deleted=%s" % (",".join(live), ",".join(gone)))
    parsed = dbfread.DBF(path, load=True)
    print("dbfread live=%s deleted=%s" % (",".join(r["NAME"] for r in parsed.records),
                                          ",".join(r["NAME"] for r in parsed.deleted)))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        read(sys.argv[2], sys.argv[3])
