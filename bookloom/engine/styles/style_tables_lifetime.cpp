/*
 * Holds the process-wide vocabulary, empty style and default style in file-local pointers.
 * StartStyleTables creates only what is missing, so a repeated call just fills gaps.
 * StopStyleTables frees all three and nulls them, so a later start rebuilds everything.
 */
#include "style_tables_lifetime.h"

#include <new>

#include "tag_vocabulary.h"

namespace {
CBLStyleVocabulary* g_vocabulary = nullptr;
__BLSTYLE* g_emptyStyle = nullptr;
__BLSTYLE* g_defaultStyle = nullptr;
}  // namespace

bool StartStyleTables(BLTagActionAssigner assignTagActions) {
  if (!g_vocabulary) {
    g_vocabulary = new (std::nothrow) CBLStyleVocabulary();
    if (g_vocabulary) {
      try {
        g_vocabulary->BuildKeywordTables();
        BuildTagVocabulary(g_vocabulary);
        if (assignTagActions) assignTagActions(g_vocabulary);
      } catch (...) {
        delete g_vocabulary;
        g_vocabulary = nullptr;
      }
    }
  }
  if (!g_emptyStyle) g_emptyStyle = CreateStyle(0);
  if (!g_defaultStyle) {
    g_defaultStyle = CreateStyle(0);
    FillDefaultStyle(g_defaultStyle);
  }
  return g_vocabulary && g_emptyStyle && g_defaultStyle;
}

void StopStyleTables() {
  DestroyStyle(g_emptyStyle);
  g_emptyStyle = nullptr;
  DestroyStyle(g_defaultStyle);
  g_defaultStyle = nullptr;
  delete g_vocabulary;
  g_vocabulary = nullptr;
}

const CBLStyleVocabulary* StyleVocabulary() { return g_vocabulary; }
const __BLSTYLE* EmptyStyle() { return g_emptyStyle; }
const __BLSTYLE* DefaultStyle() { return g_defaultStyle; }
