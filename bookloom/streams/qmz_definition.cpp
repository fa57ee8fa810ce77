// Definition files, the model cache and the filter handle.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "qmz_codec.h"

namespace {

// Reads little-endian fields with every length checked against the file.
class DefinitionReader {
 public:
  DefinitionReader(const std::vector<uint8_t>& bytes, size_t at) : bytes_(bytes), at_(at) {}
  size_t Left() const { return bytes_.size() - at_; }
  bool Byte(uint8_t* v) {
    if (Left() < 1) return false;
    *v = bytes_[at_++];
    return true;
  }
  bool Int(int32_t* v) {
    if (Left() < 4) return false;
    uint32_t u = static_cast<uint32_t>(bytes_[at_]) | static_cast<uint32_t>(bytes_[at_ + 1]) << 8 |
                 static_cast<uint32_t>(bytes_[at_ + 2]) << 16 | static_cast<uint32_t>(bytes_[at_ + 3]) << 24;
    at_ += 4;
    *v = static_cast<int32_t>(u);
    return true;
  }
  // A count of items of `itemSize` bytes each that must fit what is left.
  bool Count(int32_t* v, size_t itemSize) {
    return Int(v) && *v >= 0 && static_cast<uint64_t>(*v) * itemSize <= Left();
  }
  bool Name(std::wstring* name) {
    int32_t length;
    if (!Count(&length, 2)) return false;
    name->resize(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
      (*name)[static_cast<size_t>(i)] = static_cast<wchar_t>(bytes_[at_ + 2 * i] | bytes_[at_ + 2 * i + 1] << 8);
    at_ += 2 * static_cast<size_t>(length);
    return true;
  }
  // A list of node indices, each inside the table.
  bool Indices(std::vector<QMZModelNode>& nodes, std::vector<QMZModelNode*>* list) {
    int32_t count;
    if (!Count(&count, 4)) return false;
    for (int32_t i = 0; i < count; ++i) {
      int32_t index = -1;
      Int(&index);
      if (index < 0 || static_cast<size_t>(index) >= nodes.size()) return false;
      list->push_back(&nodes[static_cast<size_t>(index)]);
    }
    return true;
  }
  // As Indices, each node at most once: the encoder matches an entry that
  // stands twice in one list differently from how the decoder reads it.
  bool DistinctIndices(std::vector<QMZModelNode>& nodes, std::vector<QMZModelNode*>* list) {
    if (!Indices(nodes, list)) return false;
    std::vector<QMZModelNode*> sorted(*list);
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_;
};

constexpr size_t kIdOffset = 22;
constexpr size_t kSmallestRecord = 7;  // an attribute with an empty name
// The nesting the decoder reads; the encoder searches nested groups by
// recursion, so a longer chain of groups would overflow its stack.
constexpr int32_t kMaxGroupChain = 1000;

bool IsNameStart(uint32_t c) {
  return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(uint32_t c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The decoder writes names as they are: one that is not an XML name would
// make text no parser takes.
bool IsXmlName(const std::wstring& name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    uint32_t c = static_cast<uint16_t>(name[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16_t>(name[++i]) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return false;
    }
    if (i == 0 ? !IsNameStart(c) : !IsNameChar(c)) return false;
  }
  return true;
}

bool ReadNode(DefinitionReader& in, std::vector<QMZModelNode>& nodes, QMZModelNode* node) {
  uint8_t kind;
  if (!in.Byte(&kind) || kind < QMZ_KIND_ATTRIBUTE || kind > QMZ_KIND_ALL) return false;
  node->kind = kind;
  if (kind == QMZ_KIND_ATTRIBUTE || kind == QMZ_KIND_ELEMENT) {
    uint8_t type;
    if (!in.Name(&node->name) || !IsXmlName(node->name) || !in.Byte(&type)) return false;
    node->valueType = type;
  }
  if (kind == QMZ_KIND_ATTRIBUTE) {
    uint8_t required;
    if (!in.Byte(&required)) return false;
    node->minOccurs = required ? 1 : 0;
  } else if (!in.Int(&node->minOccurs) || !in.Int(&node->maxOccurs)) {
    return false;
  }
  if (kind == QMZ_KIND_ELEMENT) {
    uint8_t text;
    if (!in.Byte(&text) || !in.DistinctIndices(nodes, &node->attributes)) return false;
    node->text = text != 0;
  }
  if (kind != QMZ_KIND_ATTRIBUTE && !in.DistinctIndices(nodes, &node->children)) return false;
  return true;
}

// Required content is decoded without reading a byte, so a required child
// that leads back to its own ancestor would recurse for ever.
bool RequiredContentCycles(const QMZModel& model) {
  enum : uint8_t { kNew, kOpen, kDone };
  std::vector<uint8_t> state(model.nodes.size(), kNew);
  for (const QMZModelNode& start : model.nodes) {
    if (state[static_cast<size_t>(start.index)] != kNew) continue;
    std::vector<std::pair<const QMZModelNode*, size_t>> stack{{&start, 0}};
    state[static_cast<size_t>(start.index)] = kOpen;
    while (!stack.empty()) {
      auto& top = stack.back();
      const QMZModelNode* node = top.first;
      bool follows = node->kind == QMZ_KIND_ELEMENT || node->kind == QMZ_KIND_SEQUENCE;
      if (!follows || top.second >= node->children.size()) {
        state[static_cast<size_t>(node->index)] = kDone;
        stack.pop_back();
        continue;
      }
      const QMZModelNode* child = node->children[top.second++];
      if (child->Optional()) continue;
      uint8_t& s = state[static_cast<size_t>(child->index)];
      if (s == kOpen) return true;
      if (s == kNew) {
        s = kOpen;
        stack.push_back({child, 0});
      }
    }
  }
  return false;
}

// The encoder looks for an element through nested groups without reading
// anything, so a group that contains itself through groups alone (a choice
// listing itself, say) would be searched for ever, whether optional or not.
bool GroupCycles(const QMZModel& model) {
  enum : uint8_t { kNew, kOpen, kDone };
  auto isGroup = [](const QMZModelNode* n) { return n->kind >= QMZ_KIND_SEQUENCE && n->kind <= QMZ_KIND_ALL; };
  std::vector<uint8_t> state(model.nodes.size(), kNew);
  for (const QMZModelNode& start : model.nodes) {
    if (!isGroup(&start) || state[static_cast<size_t>(start.index)] != kNew) continue;
    std::vector<std::pair<const QMZModelNode*, size_t>> stack{{&start, 0}};
    state[static_cast<size_t>(start.index)] = kOpen;
    while (!stack.empty()) {
      auto& top = stack.back();
      const QMZModelNode* node = top.first;
      if (top.second >= node->children.size()) {
        state[static_cast<size_t>(node->index)] = kDone;
        stack.pop_back();
        continue;
      }
      const QMZModelNode* child = node->children[top.second++];
      if (!isGroup(child)) continue;
      uint8_t& s = state[static_cast<size_t>(child->index)];
      if (s == kOpen) return true;
      if (s == kNew) {
        s = kOpen;
        stack.push_back({child, 0});
      }
    }
  }
  return false;
}

// True when a chain of groups nested in groups is longer than the encoder
// can walk. Runs after GroupCycles: the groups hold no cycle.
bool GroupChainTooDeep(const QMZModel& model) {
  auto isGroup = [](const QMZModelNode* n) { return n->kind >= QMZ_KIND_SEQUENCE && n->kind <= QMZ_KIND_ALL; };
  std::vector<int32_t> depth(model.nodes.size(), 0);  // 0: not yet known
  for (const QMZModelNode& start : model.nodes) {
    if (!isGroup(&start) || depth[static_cast<size_t>(start.index)] != 0) continue;
    std::vector<std::pair<const QMZModelNode*, size_t>> stack{{&start, 0}};
    while (!stack.empty()) {
      auto& top = stack.back();
      const QMZModelNode* node = top.first;
      if (top.second < node->children.size()) {
        const QMZModelNode* child = node->children[top.second++];
        if (isGroup(child) && depth[static_cast<size_t>(child->index)] == 0) stack.push_back({child, 0});
        continue;
      }
      int32_t deepest = 0;
      for (const QMZModelNode* child : node->children)
        if (isGroup(child)) deepest = std::max(deepest, depth[static_cast<size_t>(child->index)]);
      if (deepest + 1 > kMaxGroupChain) return true;
      depth[static_cast<size_t>(node->index)] = deepest + 1;
      stack.pop_back();
    }
  }
  return false;
}

std::unique_ptr<QMZModel> ParseModel(const std::vector<uint8_t>& bytes) {
  auto model = std::make_unique<QMZModel>();
  DefinitionReader in(bytes, kIdOffset + 16);
  int32_t count;
  if (!in.Count(&count, kSmallestRecord)) return nullptr;
  model->nodes.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) model->nodes[static_cast<size_t>(i)].index = i;
  for (QMZModelNode& node : model->nodes)
    if (!ReadNode(in, model->nodes, &node)) return nullptr;
  if (!in.Indices(model->nodes, &model->roots)) return nullptr;
  for (QMZModelNode& node : model->nodes) {
    for (const QMZModelNode* a : node.attributes)
      if (a->Optional()) ++node.optionalAttributeCount;
    for (const QMZModelNode* c : node.children) {
      if (c->kind == QMZ_KIND_ATTRIBUTE) return nullptr;
      if (c->Optional()) ++node.optionalChildCount;
    }
  }
  if (RequiredContentCycles(*model) || GroupCycles(*model) || GroupChainTooDeep(*model)) return nullptr;
  std::sort(model->roots.begin(), model->roots.end(),
            [](const QMZModelNode* a, const QMZModelNode* b) { return a->name < b->name; });
  return model;
}

struct ModelCache {
  SRWLOCK lock = SRWLOCK_INIT;
  std::map<QMZDefinitionId, std::unique_ptr<QMZModel>> models;
};

ModelCache& Cache() {
  static ModelCache cache;
  return cache;
}

const QMZModel* FindCached(const QMZDefinitionId& id) {
  ModelCache& cache = Cache();
  AcquireSRWLockShared(&cache.lock);
  auto it = cache.models.find(id);
  const QMZModel* model = it == cache.models.end() ? nullptr : it->second.get();
  ReleaseSRWLockShared(&cache.lock);
  return model;
}

}  // namespace

const QMZModel* LoadQMZModel(const std::vector<uint8_t>& bytes, QMZDefinitionId* id) {
  if (bytes.size() < kIdOffset + 16) return nullptr;
  std::memcpy(id->data(), bytes.data() + kIdOffset, 16);
  if (const QMZModel* cached = FindCached(*id)) return cached;
  std::unique_ptr<QMZModel> model = ParseModel(bytes);
  if (!model) return nullptr;
  // Entered only once complete: a broken file must not claim its id. When
  // another thread entered the id meanwhile, its model wins.
  ModelCache& cache = Cache();
  AcquireSRWLockExclusive(&cache.lock);
  auto inserted = cache.models.emplace(*id, std::move(model));
  const QMZModel* result = inserted.first->second.get();
  ReleaseSRWLockExclusive(&cache.lock);
  return result;
}

#ifdef TAVIK_TEST_HOOKS
void ResetQMZModelCacheForTest() {
  ModelCache& cache = Cache();
  AcquireSRWLockExclusive(&cache.lock);
  cache.models.clear();
  ReleaseSRWLockExclusive(&cache.lock);
}
#endif

QMZFilter* CreateQMZFilter(const wchar_t* definitionPath) {
  std::unique_ptr<QMZFilter, void (*)(QMZFilter*)> filter(new (std::nothrow) QMZFilter{}, FreeQMZFilter);
  if (!filter) return nullptr;
  filter->workBuffer = new (std::nothrow) wchar_t[1024];
  filter->workCapacity = filter->workBuffer ? 1024 : 0;
  if (definitionPath) {
    filter->definition = new (std::nothrow) QMZDefinition{};
    if (!filter->definition) return nullptr;
    CFileStream file(definitionPath, true);
    int32_t size = file.GetSize();
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(size, 0)));
    int32_t got = 0;
    if (size > 0 && file.Read(bytes.data(), size, &got) == 0 && got == size)
      filter->definition->model = LoadQMZModel(bytes, &filter->definition->id);
  }
  return filter.release();
}

void FreeQMZFilter(QMZFilter* filter) {
  if (!filter) return;
  delete filter->definition;
  delete[] filter->workBuffer;
  delete filter;
}
