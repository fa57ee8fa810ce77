// SysData\SysParam.ini in the shared data folder, as far as the workbench
// reads it.
#pragma once

// [Others] PrintLUMX: TRUE sends office documents through the converter's
// PostScript step. Read at each call, without regard to case; default FALSE.
bool IsPrintLumxSet();
