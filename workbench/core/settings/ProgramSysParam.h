// SysData\SysParam.ini in the install folder, as far as the workbench reads
// it (the per-user and the shared files of the same name hold other keys).
#pragma once

// [Others] ModifyAutoPrintFileName of <programFolder>SysData\SysParam.ini:
// TRUE makes the output names of scanned files carry the source extension.
// Read without regard to case; a missing file or key gives FALSE.
bool IsModifyAutoPrintFileNameSet(const wchar_t* programFolder);
