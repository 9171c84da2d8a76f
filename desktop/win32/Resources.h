#pragma once
// Resource numbers shared by the resource script and the backend; plain
// defines so the resource compiler reads them too.
#define BLC_IDS_SAVER_NAME 1
#define BLC_IDB_LAMP_UNLIT 101
#define BLC_IDB_LAMP_LIT 102
#define BLC_IDC_INVISIBLE 201
