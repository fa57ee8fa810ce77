// Parameter templates: INI files of conversion settings, chosen by display
// name. Built-in ones lie in "ParamTpl\" of the shared data folder (".tpd"
// older e-books, ".tpdx" packaged e-books), the user's in "ParamTpl\" of the
// per-user data folder (".tpl", ".tplx"). The map from display names to
// packaged template files is section [TPLFileMap] of ParamTpl\dirtpl.map.
//
// Keys read from a template file: [GeneralInformation] ParameterTemplateName
// (display name) and LUMXFileType (packaged type less 1, default 1),
// [NormalInformation] WORDSac ("TRUE" or "FALSE").
//
// Packaged types as the pages pass them: 2, 3 or 4; a user template belongs to
// type t when its LUMXFileType is t - 1. Nothing here fails: a missing file
// leaves its entry out, a missing key reads as its default.
#pragma once

#include "TavikContainers.h"

// Built-in ".tpd" templates (Standard, Best, Minimize, OCR, POD and those
// named by strings 248, 247, 246), then the user ".tpl" templates.
void ListParamTemplates(CStringArray& names);
// Built-in ".tpdx" templates named by strings 326, 337 and 332, then the user
// ".tplx" templates.
void ListLumxTemplates(CStringArray& names);
// Built-in and user packaged templates of one type: type 2 the built-ins 326
// and 337, type 4 the built-in 332, other types none; then the user ones.
void ListLumxTemplatesByType(CStringArray& names, int type);

// Appends the display names of the files matching pattern (a full path with
// wildcards) that carry ext (no dot) and whose LUMXFileType is 1 or 3
// (AddUserTemplates) or type - 1 (AddUserTemplatesOfType). Files come in the
// order the system returns them; an empty name is skipped, and so is a name
// the array already holds (ignoring case).
void AddUserTemplates(const wchar_t* pattern, CStringArray& names, const wchar_t* ext);
void AddUserTemplatesOfType(const wchar_t* pattern, CStringArray& names, const wchar_t* ext, int type);

// Position of name (ignoring case) in ListLumxTemplatesByType(type); false
// with index -1 when absent.
bool FindTemplateIndex(const wchar_t* name, int type, int& index);

// Rewrites [TPLFileMap]: the present built-in ".tpdx" templates (strings 326,
// 327, 332, 337), then every user ".tplx" file; key the display name, value
// the file's full path. A later file of the same name wins, so the user's
// template replaces a built-in one.
void RebuildTemplateMap();

// LUMXFileType of the template that [TPLFileMap] gives for name; 1 when the
// name is not mapped or the key is missing.
int GetTemplateLumxType(const wchar_t* name);
// WORDSac of that template is exactly "TRUE".
bool IsTemplateWordSacSet(const wchar_t* name);
