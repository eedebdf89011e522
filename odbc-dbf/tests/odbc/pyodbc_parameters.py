"""pyodbc with its defaults (the Unicode entry points) and parameter markers.

Usage: pyodbc_parameters.py DSN TABLES_DIR. Exits non-zero with a message on the first mismatch."""
import datetime
import sys

import pyodbc

dsn, tables = sys.argv[1], sys.argv[2]
DOC1, DOC2 = "     1   ", "     2   "


def expect(what, got, wanted):
    if got != wanted:
        sys.exit(f"{what}: got {got!r}, wanted {wanted!r}")


cnxn = pyodbc.connect("DSN=" + dsn)
cur = cnxn.cursor()

cur.execute("SELECT IDDOC, SP101 FROM DH123 WHERE IDDOC = ?", DOC1)
expect("SELECT with a text marker", [tuple(r) for r in cur.fetchall()],
       [(DOC1, "Приход" + " " * 14)])
cur.execute("SELECT COUNT(*) FROM `1SJOURN` WHERE DATE < ? AND IDJOURNAL = ?",
            datetime.date(2005, 1, 1), 7)
expect("COUNT with a date and a number", cur.fetchone()[0], 2)
cur.execute("SELECT COUNT(*) FROM DH123 WHERE IDDOC = ?", "x' OR IDDOC <> 'x")
expect("a quote in a value stays in the value", cur.fetchone()[0], 0)
# Cyrillic text matches the Windows-1251 file, written in the statement or bound to a marker.
cur.execute("SELECT IDDOC FROM DH123 WHERE SP101 = 'Приход'")
expect("Cyrillic literal", [r[0] for r in cur.fetchall()], [DOC1])
cur.execute("SELECT COUNT(*) FROM DH123 WHERE SP101 = ?", "Приход")
expect("Cyrillic marker", cur.fetchone()[0], 1)
cur.execute("DELETE FROM DH123 WHERE IDDOC = ?", DOC2)
expect("DELETE rowcount", cur.rowcount, 1)

# Names and messages in Cyrillic make the round trip through UTF-16.
try:
    cur.execute("SELECT * FROM `Накладная`")
    sys.exit("a missing table was found")
except pyodbc.Error as e:
    expect("SQLSTATE", e.args[0], "42S02")
    if "unknown table Накладная" not in e.args[1]:
        sys.exit("message lost the name: " + e.args[1])

# The catalog as pyodbc reads it.
expect("tables", sorted(r.table_name for r in cur.tables()), ["1SJOURN", "DH123", "DT123"])
expect("columns", [r.column_name for r in cur.columns(table="DH123")],
       ["IDDOC", "SP101", "SP102", "SP103"])
cnxn.close()
print("pyodbc parameters: all checks passed")
