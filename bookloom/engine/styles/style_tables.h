// The fixed word lists that fill the style vocabulary.
#pragma once

class CBLStyleVocabulary;

// The named colours.
void AddNamedColours(CBLStyleVocabulary* vocabulary);
// Property names (group 0) and keyword groups 1..13 and 15..29.
void AddStyleKeywords(CBLStyleVocabulary* vocabulary);
