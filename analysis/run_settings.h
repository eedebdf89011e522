#pragma once
// The settings a run works with, read in one place: the DSN and the cut-off date of
// [Параметры], trimmed, into the session's Dsn and CutoffDate. The analysis reads them at each
// start (the user may have edited the file since); kelvarnost-cli reads them first to refuse a
// file without a date.
class Session;

void ReadRunSettings(Session& s);
