"""Python client of the driver: pyodbc through unixODBC, then dbfread on the files.

Usage: pyodbc_client.py DSN TABLES_DIR. Exits non-zero with a message on the first mismatch."""
import datetime
import os
import sys

import dbfread
import pyodbc

dsn, tables = sys.argv[1], sys.argv[2]
DOC1, DOC2, DOC3 = "     1   ", "     2   ", "     3   "


def expect(what, got, wanted):
    if got != wanted:
        sys.exit(f"{what}: got {got!r}, wanted {wanted!r}")


cnxn = pyodbc.connect("DSN=" + dsn)
cur = cnxn.cursor()

# The analysis: one document of a header table, then its journal row.
cur.execute("SELECT TOP 1 " + "`" + "DH123" + "`.*" + " FROM " + "`" + "DH123" + "`")
row = cur.fetchone()
expect("TOP 1 rows", cur.fetchone(), None)
width = cur.description[0][3]
expect("IDDOC width", width, 9)
doc = row[0] + " " * (width - len(row[0]))
expect("IDDOC value", doc, DOC1)
expect("Windows-1251 text", row[1], "Приход" + " " * 14)
expect("description of SP101", cur.description[1][3], 20)

cur.execute("SELECT *" + " FROM " + "`" + "1SJOURN" + "`" + " WHERE iddoc='" + doc + "'")
journal = cur.fetchone()
expect("IDDOCDEF", journal[2], "  3S")
expect("IDDOCDEF width", cur.description[2][3], 4)
expect("IDJOURNAL", journal[0], 7)
expect("DATE", journal[4], datetime.date(2004, 5, 1))

# The cleaning's statements for kind DH123, as the program builds them.
H, T, D = "DH123", "DT123", "2005-01-01"
header = ("DELETE `" + H + "`.* FROM `1SJOURN.DBF` `1SJOURN`, `" + H + ".dbf` `" + H +
          "` WHERE `1SJOURN`.IDDOC =`" + H + "`.IDDOC AND ((`1SJOURN`.DATE<{d '" + D + "'}))")
lines = ("DELETE `" + T + "`.* FROM `1SJOURN.DBF` `1SJOURN`, `" + T + ".dbf` `" + T +
         "` WHERE `1SJOURN`.IDDOC = `" + T + "`.IDDOC AND ((`1SJOURN`.DATE<{d '" + D + "'}))")
cur.execute(header)
expect("header DELETE rowcount", cur.rowcount, 2)
cur.execute(lines)
expect("lines DELETE rowcount", cur.rowcount, 2)
cnxn.commit()
cnxn.close()

# The files themselves.
def deleted(name):
    table = dbfread.DBF(os.path.join(tables, name), encoding="cp1251")
    return sorted(r["IDDOC"].strip() for r in table.deleted)


def kept(name):
    table = dbfread.DBF(os.path.join(tables, name), encoding="cp1251")
    return sorted(r["IDDOC"].strip() for r in table)


expect("DH123 deleted", deleted("DH123.DBF"), ["1", "2"])
expect("DH123 kept", kept("DH123.DBF"), ["3"])
expect("DT123 deleted", deleted("DT123.DBF"), ["1", "1"])
expect("DT123 kept", kept("DT123.DBF"), ["3"])
expect("1SJOURN deleted", deleted("1SJOURN.DBF"), ["4"])

# Failures come back as pyodbc errors carrying the SQLSTATE and a message naming the cause.
missing = os.path.join(tables, "no-such-folder")
for text, state, mention in [
    ("DSN=NoSuchDsn", "IM002", "not found"),
    ("DSN=" + dsn + ";DefaultDir=" + missing, "08001", missing),
    ("DSN=" + dsn + ";DefaultDir={" + tables, "08001", "closing brace"),
]:
    try:
        pyodbc.connect(text)
        sys.exit("connected with " + text)
    except pyodbc.Error as e:
        state_got, message = e.args[0], e.args[1]
        expect("SQLSTATE for " + text, state_got, state)
        if mention not in message:
            sys.exit(f"message for {text} does not mention {mention!r}: {message}")

print("pyodbc client: all checks passed")
