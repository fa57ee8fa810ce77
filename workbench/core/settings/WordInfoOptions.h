// [WordInfoOption] of SysData\OfficeAddinParam.ini in the per-user data
// folder: which document information the job runner keeps for Word sources.
#pragma once

// Each output is 1 unless its key reads exactly "FALSE" (case-sensitive); a
// missing file is first copied from the shared data folder.
void ReadWordInfoOptions(int* keepOutline, int* keepHyperlink, int* keepCrossRef);
