// The in-memory model of a compact XML definition file, and the
// process-wide cache of loaded models (one per 16-byte definition id).
//
// Definition file: 22 bytes not read, the 16-byte id, N node records, then R
// and R root indices (integers 32-bit little-endian, names UTF-16LE without
// terminator). Loading checks the file as it goes: counts and name lengths
// against the file's size, node and root indices inside the table, kinds 1
// to 5, child lists naming attributes, and required content that contains
// its own ancestor, and groups that contain themselves through groups alone;
// names that are not XML names, a node listed twice in one attribute or
// child list, and groups nested in groups more than 1,000 deep.
// A file that fails any check gives no model.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum QMZNodeKind : int32_t {
  QMZ_KIND_ATTRIBUTE = 1,
  QMZ_KIND_ELEMENT = 2,
  QMZ_KIND_SEQUENCE = 3,
  QMZ_KIND_CHOICE = 4,
  QMZ_KIND_ALL = 5,
};

// Value types: 0 boolean (1 byte), 1 integer (32-bit), 2 and 3 double,
// 4 to 6 UTF-8 text with a zero byte; others carry nothing.
enum QMZValueType : int32_t {
  QMZ_VALUE_BOOL = 0,
  QMZ_VALUE_INT = 1,
  QMZ_VALUE_DOUBLE = 2,
  QMZ_VALUE_DOUBLE2 = 3,
  QMZ_VALUE_STRING = 4,
  QMZ_VALUE_STRING2 = 5,
  QMZ_VALUE_STRING3 = 6,
};

inline bool QMZIsStringType(int32_t type) { return type >= 4 && type <= 6; }

struct QMZModelNode {
  std::wstring name;  // groups have none (empty)
  int32_t kind = 0;
  int32_t valueType = QMZ_VALUE_STRING;
  std::vector<QMZModelNode*> attributes;  // definition order; empty: none
  std::vector<QMZModelNode*> children;    // definition order; empty: no child list
  int32_t optionalAttributeCount = 0;     // attributes with minOccurs 0 or below
  int32_t optionalChildCount = 0;         // children with minOccurs 0 or below
  int32_t maxOccurs = 1;                  // -1 unbounded
  int32_t minOccurs = 1;
  bool text = false;  // mixed content: character data besides child elements
  int32_t index = 0;

  bool Optional() const { return minOccurs <= 0; }
  bool HasChildList() const { return !children.empty(); }
  int32_t OptionalItemCount() const { return optionalAttributeCount + optionalChildCount; }
  // The occurrence count of this node as a child is implicit (no bytes).
  bool ImplicitCount() const {
    return maxOccurs == 1 || (maxOccurs != -1 && maxOccurs == minOccurs);
  }
};

struct QMZModel {
  std::vector<QMZModelNode> nodes;
  std::vector<QMZModelNode*> roots;  // sorted by name, code unit by code unit
};

using QMZDefinitionId = std::array<uint8_t, 16>;

// The model of the definition in `bytes` (the whole file), from the cache
// when its id is there already (the rest of the file is then not read);
// otherwise parsed, checked and entered. Null when the file fails a check.
// *id receives the file's id when the file is long enough to hold one.
// Thread-safe; a model lives until the process ends.
const QMZModel* LoadQMZModel(const std::vector<uint8_t>& bytes, QMZDefinitionId* id);

#ifdef TAVIK_TEST_HOOKS
// Empties the model cache. Filters made before hold dangling models.
void ResetQMZModelCacheForTest();
#endif
