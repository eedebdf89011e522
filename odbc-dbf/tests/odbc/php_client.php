<?php
// PHP's odbc extension: a query read row by row as arrays.
// Usage: php php_client.php DSN. Exits non-zero with a message on the first mismatch.
$c = odbc_connect($argv[1], "", "");
if (!$c) { fwrite(STDERR, "connect: " . odbc_errormsg() . "\n"); exit(1); }
$r = odbc_exec($c, "SELECT IDDOC, SP102 FROM DH123");
if (!$r) { fwrite(STDERR, "exec: " . odbc_errormsg($c) . "\n"); exit(1); }
$ids = [];
while ($row = odbc_fetch_array($r)) $ids[] = trim($row["IDDOC"]) . "=" . $row["SP102"];
if ($ids !== ["1=1234.50", "2=-7.25", "3=0.00"]) {
    fwrite(STDERR, "rows: " . json_encode($ids) . "\n"); exit(1);
}
// PHP binds the number as text, as the marker is described.
$p = odbc_prepare($c, "SELECT COUNT(*) FROM DT123 WHERE SP104 > ?");
if (!$p || !odbc_execute($p, [10])) { fwrite(STDERR, "marker: " . odbc_errormsg($c) . "\n"); exit(1); }
$n = odbc_result($p, 1);
if ($n != 2) { fwrite(STDERR, "SP104 > 10 counts $n\n"); exit(1); }
odbc_close($c);
echo "php client: all checks passed\n";
