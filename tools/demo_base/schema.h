#pragma once
// The shape of a 1C:Enterprise 7.7 base: the fields of its fixed tables and the fields every table
// of a document kind or a register starts with. The program reads some columns by their index, so
// the order is part of the shape. The demo base, the tests' small bases and the benchmarks all
// build their tables from here.
#include <vector>

#include "dbf/writer.h"

namespace demo {

using FieldList = std::vector<dbf::FieldDef>;

// 1SJOURN, the document journal: IDJOURNAL N4, IDDOC C9, IDDOCDEF C4, APPCODE N2, DATE D8,
// TIME C6, DOCNO C10, CLOSED N1.
FieldList JournalFields();
// 1SCONST: OBJID C9, ID N6, DATE D8, VALUE C23.
FieldList ConstantFields();
// 1SCRDOC: MDID N9, PARENTVAL C23, CHILDDATE D8, CHILDID C9.
FieldList ChildDocumentFields();

// The leading fields, then `more` (the SPn attributes).
FieldList HeaderFields(const FieldList& more);    // DHn: IDDOC C9
FieldList LinesFields(const FieldList& more);     // DTn: IDDOC C9, LINENO N4
FieldList TotalsFields(const FieldList& more);    // RGn: PERIOD D8
FieldList MovementFields(const FieldList& more);  // RAn: IDDOC C9, LINENO N4, DEBKRED N1

}  // namespace demo
