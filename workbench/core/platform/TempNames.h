// Unique names for temporary files.
#pragma once

// A name "<folder><prefix><hex digits>.tmp" that no file holds: the system
// creates the file to reserve the number, and it is deleted again. The name is
// cut at size - 1 characters. Returns its length, or 0 when size <= 1, a
// pointer is null, the folder is empty or no name could be made.
int MakeUniqueTempName(int size, wchar_t* name, const wchar_t* folder, const wchar_t* prefix);
