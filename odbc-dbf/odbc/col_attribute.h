#pragma once
// The numeric result of SQLColAttribute(W): 32-bit Windows declares it a plain pointer.
#include <sql.h>

namespace dbfodbc {

#if defined(_WIN32) && !defined(_WIN64)
using NumericAttributePointer = SQLPOINTER;
#else
using NumericAttributePointer = SQLLEN*;
#endif

}  // namespace dbfodbc
