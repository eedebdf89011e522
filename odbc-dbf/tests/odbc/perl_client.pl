# Perl DBI with DBD::ODBC: the table list and the column descriptions, names kept whole.
# Usage: perl perl_client.pl DSN. Dies with a message on the first mismatch.
use strict;
use warnings;
use DBI;

my $dbh = DBI->connect("dbi:ODBC:DSN=$ARGV[0]", "", "", { RaiseError => 1, PrintError => 0 });
my @tables = $dbh->tables(undef, undef, undef, "TABLE");
die "no tables" unless @tables == 3;
# Each name is folder-qualified as DBI builds it; the driver must accept it back.
for my $table (@tables) {
    my ($count) = $dbh->selectrow_array("SELECT COUNT(*) FROM $table");
    die "no count from $table" unless defined $count;
}
my $sth = $dbh->column_info(undef, undef, "DH123", undef);
my $row = $sth->fetchrow_hashref;
for my $key (qw(TABLE_NAME COLUMN_NAME CHAR_OCTET_LENGTH ORDINAL_POSITION)) {
    die "column_info has no $key: " . join(",", sort keys %$row) unless exists $row->{$key};
}
die "first column $row->{COLUMN_NAME}" unless $row->{COLUMN_NAME} eq "IDDOC";
my $pk = $dbh->primary_key_info(undef, undef, "DH123");
die "primary keys" if $pk->fetchrow_arrayref;
$dbh->disconnect;
print "perl client: all checks passed\n";
