// The process-wide style tables: the style vocabulary (keywords, colours,
// element names), the empty style (id
// 0, no groups: the style of an element no rule matches) and the default
// style (id 0, every group with the built-in defaults: the base of every
// computed style). Built by StartStyleTables, freed by StopStyleTables;
// read-only in between, so any number of books may read them.
#pragma once

#include "style_record.h"
#include "style_vocabulary.h"

// Gives the vocabulary's tags that produce structure items their actions.
// The actions belong to the content parser, a later room, which passes its
// AssignTagActions (tag_actions.h); null leaves every tag without one.
using BLTagActionAssigner = void (*)(CBLStyleVocabulary* vocabulary);

// Builds the tables when they are not built, the tag actions given by
// `assignTagActions`; true when all three exist. Called once by the
// library start (tests call it directly).
bool StartStyleTables(BLTagActionAssigner assignTagActions);
// Frees whatever of the tables exists.
void StopStyleTables();

// Null before StartStyleTables, after StopStyleTables, or when memory ran
// out while building.
const CBLStyleVocabulary* StyleVocabulary();
const __BLSTYLE* EmptyStyle();
const __BLSTYLE* DefaultStyle();
