// Ending a stray run of the job runner.
#pragma once

// Ends the first process named "jobmule.exe" (any case) with exit code 1;
// one process per call. Nothing happens when the processes cannot be listed.
void KillJobmuleProcesses();

// Start-up of the workbench: ends every process named "jobmule.exe" (any
// case) with exit code 0.
void EndAllJobmuleProcesses();
