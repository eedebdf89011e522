#pragma once
// Resource ids, shared by kelvarnost.rc and the code.
#define IDI_DUMMY 1
#define IDC_ANALYSIS 2
