// The compact XML decoder: header, sections, value table and tree.
#include <windows.h>

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <new>
#include <vector>

#include "byte_coder.h"
#include "qmz_codec.h"
#include "qmz_zlib_buffer.h"

namespace {

constexpr int kMaxDepth = 1000;
// Output budget, in bytes the writer produces.
constexpr uint64_t kMaxOutput = kQMZMaxText;
// Particle budget: a count that repeats a particle writing nothing is
// bounded too.
constexpr uint64_t kMaxParticles = kQMZMaxParticles;
// Inflated structure and group data, column windows and the inflaters' own
// state together: a few hundred bytes of zlib data must not claim gigabytes.
constexpr uint64_t kMaxInflated = kQMZMaxHeld;
// The declaration CXmlTextWriter::StartDocument writes.
constexpr uint64_t kDeclarationSize = 38;
// A column's window starts at what a few small values need and doubles as
// the column is read, up to this; it holds no more than one read needs.
constexpr size_t kFirstWindow = 256;
constexpr size_t kLargestWindow = 65536;
// Inflaters of value columns running at once, about 10 MB of zlib state and
// windows: a document may read thousands of columns side by side.
constexpr size_t kMaxOpenStreams = kQMZMaxOpenStreams;
// A column making way keeps the rest of its stream only while this much of
// the budget stays free besides, for the running inflaters and windows.
constexpr uint64_t kRunningReserve = 32ull << 20;
// Going back over a stream (inflating a column again up to its place once
// its inflater went, or measuring a rest) costs time, not memory, and is
// bounded too. It is counted in units of about the time one inflated byte
// takes: every compressed byte taken again and every byte given again is
// one, every block ended again kBlockWork (a block may build code tables:
// an empty one gives nothing, yet costs about that), and every inflater
// started again or copied kRestartWork. Empty blocks between values then
// cost what going over them costs, not the nothing they give.
constexpr uint64_t kBlockWork = 256;
constexpr uint64_t kRestartWork = 4096;
constexpr uint64_t kMaxWorkAgain = kQMZMaxWorkAgain;
// The work buffer a filter is made with: strings are converted a slice of
// this size at a time.
constexpr int32_t kWorkUnits = 1024;

struct DecodeFailure {};

// What a decode holds besides its input and its output text.
class Budget {
 public:
  explicit Budget(uint64_t bytes) : left_(bytes) {}
  bool Take(uint64_t bytes) {
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
  }
  void Give(uint64_t bytes) { left_ += bytes; }
  uint64_t Left() const { return left_; }

 private:
  uint64_t left_;
};

// zlib's allocation functions for the streaming inflaters: their state and
// sliding window (about 40 KB each) count against the budget. Each block
// keeps its size in front, at an offset that keeps zlib's alignment.
constexpr size_t kBlockHeader = 16;

voidpf BudgetAlloc(voidpf opaque, uInt items, uInt size) {
  uint64_t bytes = static_cast<uint64_t>(items) * size + kBlockHeader;
  auto* budget = static_cast<Budget*>(opaque);
  if (bytes > SIZE_MAX || !budget->Take(bytes)) return Z_NULL;
  auto* block = static_cast<uint8_t*>(::operator new(static_cast<size_t>(bytes), std::nothrow));
  if (!block) {
    budget->Give(bytes);
    return Z_NULL;
  }
  std::memcpy(block, &bytes, sizeof bytes);
  return block + kBlockHeader;
}

void BudgetFree(voidpf opaque, voidpf address) {
  uint8_t* block = static_cast<uint8_t*>(address) - kBlockHeader;
  uint64_t bytes;
  std::memcpy(&bytes, block, sizeof bytes);
  static_cast<Budget*>(opaque)->Give(bytes);
  ::operator delete(block);
}

// How far an inflater has gone through its stream since it started:
// compressed bytes taken, bytes given and blocks ended.
struct Progress {
  uint64_t in = 0;
  uint64_t out = 0;
  uint64_t blocks = 0;
};

uint64_t Work(const Progress& p) { return p.in + p.out + kBlockWork * p.blocks; }

// The work of going from `from` to `to` over what lies before `done`.
uint64_t WorkWithin(const Progress& from, const Progress& to, const Progress& done) {
  auto part = [](uint64_t a, uint64_t b, uint64_t limit) { return std::min(b, limit) - std::min(a, limit); };
  return part(from.in, to.in, done.in) + part(from.out, to.out, done.out) +
         kBlockWork * part(from.blocks, to.blocks, done.blocks);
}

// One inflate call into `room` bytes at `out`, adding what it takes and gives
// to *at. It returns at the end of each block, so that blocks are counted:
// a stream of empty blocks is gone over one counted block at a time.
int InflateStep(z_stream* z, uint8_t* out, uInt room, Progress* at) {
  const uInt availIn = z->avail_in;
  z->next_out = out;
  z->avail_out = room;
  const int r = inflate(z, Z_BLOCK);
  at->in += availIn - z->avail_in;
  at->out += room - z->avail_out;
  if (z->data_type & 128) ++at->blocks;  // stopped at a block's end (or the stream's header)
  return r;
}

// Inflates from z into scratch space, adding to *at, until the stream ends
// or fails, it has given `most` bytes or its work passes `mostWork`.
// zlib's last result.
int InflateDiscarding(z_stream* z, uint64_t most, uint64_t mostWork, Progress* at) {
  uint8_t scratch[16384];
  int r = Z_OK;
  while (r == Z_OK && at->out < most && Work(*at) <= mostWork)
    r = InflateStep(z, scratch, static_cast<uInt>(std::min<uint64_t>(sizeof scratch, most - at->out)), at);
  return r;
}

class Column;

// The value columns whose inflater is running, the most recently read first.
// When one more would pass the limit, the least recently read one makes
// way: it inflates the rest of its column into its window when that fits
// the budget, else it keeps only its place in the stream and inflates up to
// it again when it is read next. Columns read side by side then cost what
// they still hold, not 40 KB each, and never more than the budget.
class StreamPool {
 public:
  using Slot = std::list<Column*>::iterator;
  explicit StreamPool(size_t limit) : limit_(limit) {}
  // False when a column could not make way (damage, or the bound on going
  // back over streams).
  bool MakeRoom();
  Slot Add(Column* c) {
    open_.push_front(c);
    return open_.begin();
  }
  void Touch(Slot slot) { open_.splice(open_.begin(), open_, slot); }
  void Remove(Slot slot) { open_.erase(slot); }
  // Counts work done again; false past the bound.
  bool Rework(uint64_t work) {
    workAgain_ += work;
    return workAgain_ <= kMaxWorkAgain;
  }
  uint64_t WorkLeft() const { return workAgain_ < kMaxWorkAgain ? kMaxWorkAgain - workAgain_ : 0; }

 private:
  size_t limit_;
  std::list<Column*> open_;
  uint64_t workAgain_ = 0;
};

// One value column, or the structure. A stream is inflated as its bytes are
// taken, through a window that holds only what is being read: a decode never
// holds a column or the structure whole. A group member is a view into its
// group's bytes.
class Column {
 public:
  Column() = default;
  Column(const Column&) = delete;
  Column& operator=(const Column&) = delete;
  ~Column() {
    EndStream();
    ReleaseWindow();
  }

  int32_t node = -1;

  // The inflater starts at the first read: a column costs nothing until
  // the document reads it. `budget` pays for the window and the inflater;
  // with `countInflated` every inflated byte is taken from it for good.
  // With a `pool`, the inflater takes one of its places.
  void StartStream(const uint8_t* data, int64_t length, Budget* budget, bool countInflated = false,
                   StreamPool* pool = nullptr) {
    budget_ = budget;
    countInflated_ = countInflated;
    pool_ = pool;
    if (length <= 0) {
      ended_ = true;  // an empty stream is an empty column
      return;
    }
    packed_ = data;
    packedLength_ = static_cast<uInt>(length);
  }
  void SetView(const uint8_t* data, size_t length) {
    bytes_ = data;
    end_ = length;
    ended_ = true;
  }

  // The next `size` bytes, valid until the next read, without taking them;
  // null when the stream ends before them.
  const uint8_t* Peek(size_t size) {
    if (end_ - begin_ < size && !Fill(size)) return nullptr;
    return bytes_ + begin_;
  }
  const uint8_t* Take(size_t size) {
    const uint8_t* p = Peek(size);
    if (p) begin_ += size;
    return p;
  }
  void Skip(size_t size) { begin_ += size; }

  // The zero-terminated string at the read position, a piece at a time:
  // *length bytes, and *terminated when its zero byte follows them.
  // Without the zero byte the piece holds at least `more` bytes. Null when
  // the stream ends before the zero byte. Nothing is taken.
  const uint8_t* PeekString(size_t more, size_t* length, bool* terminated) {
    for (;;) {
      const uint8_t* from = bytes_ + begin_;
      size_t held = end_ - begin_;
      const void* zero = held > 0 ? std::memchr(from, 0, held) : nullptr;
      if (zero || held >= more) {
        *terminated = zero != nullptr;
        *length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - from) : held;
        return from;
      }
      if (ended_ || failed_) return nullptr;
      Fill(more);  // what it added is looked at again
    }
  }

  // Reads the rest of a stream: true when it ends properly.
  // The window goes afterwards: it is not read again. What no read asked
  // for is counted for good, as the structure's bytes are: a column the
  // document never reads cannot inflate without bound.
  bool Finish() {
    countInflated_ = true;
    bool ok = true;
    while (!ended_) {
      begin_ = end_;
      if (!Fill(1)) {
        ok = ended_ && !failed_;
        break;
      }
    }
    ok = ok && !failed_;
    ReleaseWindow();
    bytes_ = nullptr;
    begin_ = end_ = 0;
    return ok;
  }

  // Ends the inflater to make way for another column's. The rest of the
  // stream is inflated into the window when it fits the budget and leaves
  // the running reserve free; it is measured first, once, on a copy of the
  // inflater, so that the window grows once, to what it must hold. A rest
  // that does not fit is left in the stream: the column keeps only its
  // place and inflates up to it again when it is read next. False when the
  // stream is damaged or going back over streams passed its bound. The
  // measuring goes over the rest once more than reading it: all of it
  // counts as work done again.
  bool MakeWay() {
    if (!parked_) {
      uint64_t room = budget_->Left() > kRunningReserve ? budget_->Left() - kRunningReserve : 0;
      z_stream probe;
      if (inflateCopy(&probe, &z_) != Z_OK) return Fail();
      Progress measured;
      const int r = InflateDiscarding(&probe, room + 1, pool_->WorkLeft(), &measured);
      inflateEnd(&probe);
      const uint64_t rest = measured.out;
      if (!pool_->Rework(kRestartWork + Work(measured)) || (r != Z_OK && r != Z_STREAM_END)) return Fail();
      if (r == Z_STREAM_END && rest <= room) {
        // One byte more than the rest: the stream ends before the window fills.
        bool drained = !Fill(end_ - begin_ + static_cast<size_t>(rest) + 1) && ended_ && !failed_;
        return drained || Fail();
      }
    }
    resumeAt_ = at_.out - (end_ - begin_);
    parked_ = true;
    EndStream();
    reopenWindow_ = capacity_;
    ReleaseWindow();
    bytes_ = nullptr;
    begin_ = end_ = 0;
    return true;
  }

  // A column read to its end gives its window back at once: thousands of
  // columns read side by side must not each keep one to the end.
  void ReleaseIfRead() {
    if (!ended_ || begin_ != end_ || !window_) return;
    ReleaseWindow();
    bytes_ = nullptr;
    begin_ = end_ = 0;
  }

 private:
  bool Fail() {
    failed_ = true;
    EndStream();
    return false;
  }

  void EndStream() {
    if (!streaming_) return;
    inflateEnd(&z_);
    streaming_ = false;
    if (pool_) pool_->Remove(slot_);
  }

  void ReleaseWindow() {
    if (!window_) return;
    window_.reset();
    budget_->Give(capacity_);
    capacity_ = 0;
  }

  // Makes at least `need` bytes available from the read position on.
  bool Fill(size_t need) {
    if (ended_ || failed_) return false;
    if (!streaming_) {
      if (pool_ && !pool_->MakeRoom()) return Fail();
      z_.zalloc = BudgetAlloc;
      z_.zfree = BudgetFree;
      z_.opaque = budget_;
      if (inflateInit(&z_) != Z_OK) return Fail();
      streaming_ = true;
      if (pool_) slot_ = pool_->Add(this);
      z_.next_in = const_cast<Bytef*>(packed_);
      z_.avail_in = packedLength_;
      if (parked_) {
        if (!Resume()) return Fail();
        if (ended_) return false;
      }
    } else if (pool_) {
      pool_->Touch(slot_);
    }
    size_t kept = end_ - begin_;
    size_t size = capacity_ == 0 ? std::max(reopenWindow_, kFirstWindow) : std::min(2 * capacity_, kLargestWindow);
    size = std::max({size, need, capacity_});
    if (size > capacity_) {
      if (!budget_->Take(size)) return Fail();
      std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[size]);
      if (!grown) {
        budget_->Give(size);
        return Fail();
      }
      if (kept > 0) std::memcpy(grown.get(), bytes_ + begin_, kept);
      ReleaseWindow();
      window_ = std::move(grown);
      capacity_ = size;
    } else if (begin_ > 0 && kept > 0) {
      std::memmove(window_.get(), window_.get() + begin_, kept);
    }
    bytes_ = window_.get();
    begin_ = 0;
    end_ = kept;
    // The window is filled as one inflate call without stops would fill it:
    // up to its end, the stream's end or the input's.
    for (bool more = end_ < need; more;) {
      const Progress before = at_;
      int r = InflateStep(&z_, window_.get() + end_, static_cast<uInt>(capacity_ - end_), &at_);
      size_t produced = static_cast<size_t>(at_.out - before.out);
      end_ += produced;
      if (countInflated_ && !budget_->Take(produced)) return Fail();
      // Past its place, a column inflated again may still go over what its
      // window held before it made way.
      if (!CountAgain(before)) return Fail();
      if (r == Z_STREAM_END) {
        ended_ = true;
        EndStream();
        return end_ >= need;
      }
      if (r != Z_OK) return Fail();  // damaged, or the input ended before the stream
      more = end_ < need || ((z_.data_type & 128) && end_ < capacity_ && z_.avail_in > 0);
    }
    return true;
  }

  // Counts what the inflater went over again since `before`, and how far
  // the stream has ever gone; false past the bound.
  bool CountAgain(const Progress& before) {
    const uint64_t again = WorkWithin(before, at_, furthest_);
    Reached();
    return again == 0 || !pool_ || pool_->Rework(again);
  }
  void Reached() {
    furthest_.in = std::max(furthest_.in, at_.in);
    furthest_.out = std::max(furthest_.out, at_.out);
    furthest_.blocks = std::max(furthest_.blocks, at_.blocks);
  }

  // Inflates the stream again from its start up to the column's place: all
  // of it was gone over before.
  bool Resume() {
    at_ = Progress{};
    const uint64_t mostWork = pool_->WorkLeft() > kRestartWork ? pool_->WorkLeft() - kRestartWork : 0;
    const int r = InflateDiscarding(&z_, resumeAt_, mostWork, &at_);
    Reached();
    if (!pool_->Rework(kRestartWork + Work(at_))) return false;
    if (r == Z_STREAM_END && at_.out == resumeAt_) {
      ended_ = true;
      EndStream();
      return true;
    }
    return r == Z_OK && at_.out == resumeAt_;  // else these bytes, read before, are no longer there: damage
  }

  z_stream z_{};
  Budget* budget_ = nullptr;
  bool countInflated_ = false;
  StreamPool* pool_ = nullptr;
  StreamPool::Slot slot_;
  const uint8_t* packed_ = nullptr;
  uInt packedLength_ = 0;
  bool streaming_ = false;
  bool parked_ = false;     // made way without its rest: inflated again from the start
  Progress at_;             // how far the running inflater has gone
  Progress furthest_;       // how far any inflater of this stream went
  uint64_t resumeAt_ = 0;   // while parked, where its next read begins
  size_t reopenWindow_ = 0;  // the window it had, taken again when it is read next
  bool ended_ = false;
  bool failed_ = false;
  std::unique_ptr<uint8_t[]> window_;
  size_t capacity_ = 0;
  const uint8_t* bytes_ = nullptr;
  size_t begin_ = 0;
  size_t end_ = 0;
};

bool StreamPool::MakeRoom() {
  while (open_.size() >= limit_)
    if (!open_.back()->MakeWay()) return false;
  return true;
}

int32_t LittleInt(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Inflates one whole zlib stream into `out`. False when it is damaged,
// ends early or would grow past `limit`. A first pass only measures, so
// that the data is held once, in one block of its exact size.
bool InflateBounded(const uint8_t* data, int64_t length, uint64_t limit, std::vector<uint8_t>* out) {
  out->clear();
  if (!data || length <= 0) return true;
  uint64_t size = 0;
  for (int pass = 0; pass < 2; ++pass) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(length);
    uint8_t scratch[16384];
    int r = Z_OK;
    uint64_t produced = 0;
    while (r == Z_OK) {
      if (pass == 0) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
      } else {
        z.next_out = out->data() + produced;
        z.avail_out = static_cast<uInt>(std::min<uint64_t>(size - produced, 1u << 30));
        if (z.avail_out == 0) {  // all there: only the stream's end may follow
          z.next_out = scratch;
          z.avail_out = 1;
        }
      }
      uInt before = z.avail_out;
      r = inflate(&z, Z_NO_FLUSH);
      produced += before - z.avail_out;
      if (produced > (pass == 0 ? limit : size)) r = Z_DATA_ERROR;
    }
    inflateEnd(&z);
    if (r != Z_STREAM_END) return false;
    if (pass == 0) {
      size = produced;
      out->resize(static_cast<size_t>(size));
    }
  }
  return true;
}

// The column table: S, G, S {node, compressed length}, G {M, compressed
// length, M {node, length}}. Every count and length is checked before any
// column is made; false for a table that does not parse.
// A column belongs to a node, so there are never more columns (or groups)
// than the model has nodes; the inflated group data and the standalone
// columns' windows and inflaters are paid from `budget`.
bool ParseValueTable(const std::vector<uint8_t>& block, const std::vector<uint8_t>& table, size_t nodeCount,
                     Budget* budget, StreamPool* pool, std::deque<Column>* columns,
                     std::deque<std::vector<uint8_t>>* groupData) {
  const uint64_t tableSize = table.size();
  const uint8_t* t = table.data();
  if (tableSize < 8) return false;
  int32_t standalone = LittleInt(t);
  int32_t groups = LittleInt(t + 4);
  if (standalone < 0 || groups < 0) return false;
  if (static_cast<uint64_t>(standalone) > nodeCount || static_cast<uint64_t>(groups) > nodeCount) return false;
  uint64_t members = 0;
  uint64_t at = 8 + 8ull * static_cast<uint64_t>(standalone);
  if (at > tableSize) return false;
  uint64_t dataUsed = 0;
  for (int32_t i = 0; i < standalone; ++i) {
    int32_t length = LittleInt(t + 8 + 8 * static_cast<size_t>(i) + 4);
    if (length < 0) return false;
    dataUsed += static_cast<uint64_t>(length);
  }
  for (int32_t g = 0; g < groups; ++g) {
    if (at + 8 > tableSize) return false;
    int32_t count = LittleInt(t + at);
    int32_t length = LittleInt(t + at + 4);
    if (count < 0 || length < 0) return false;
    at += 8;
    if (at + 8ull * static_cast<uint64_t>(count) > tableSize) return false;
    members += static_cast<uint64_t>(count);
    if (static_cast<uint64_t>(standalone) + members > nodeCount) return false;
    for (int32_t m = 0; m < count; ++m)
      if (LittleInt(t + at + 8ull * static_cast<uint64_t>(m) + 4) < 0) return false;
    at += 8ull * static_cast<uint64_t>(count);
    dataUsed += static_cast<uint64_t>(length);
  }
  if (dataUsed > block.size()) return false;

  size_t dataAt = 0;
  for (int32_t i = 0; i < standalone; ++i) {
    const uint8_t* entry = t + 8 + 8 * static_cast<size_t>(i);
    int32_t length = LittleInt(entry + 4);
    columns->emplace_back();
    columns->back().node = LittleInt(entry);
    columns->back().StartStream(block.data() + dataAt, length, budget, false, pool);
    dataAt += static_cast<size_t>(length);
  }
  at = 8 + 8ull * static_cast<uint64_t>(standalone);
  for (int32_t g = 0; g < groups; ++g) {
    int32_t count = LittleInt(t + at);
    int32_t length = LittleInt(t + at + 4);
    at += 8;
    groupData->emplace_back();
    if (!InflateBounded(block.data() + dataAt, length, budget->Left(), &groupData->back())) return false;
    budget->Take(groupData->back().size());
    dataAt += static_cast<size_t>(length);
    const std::vector<uint8_t>& bytes = groupData->back();
    size_t taken = 0;
    for (int32_t m = 0; m < count; ++m, at += 8) {
      size_t memberLength = static_cast<size_t>(LittleInt(t + at + 4));
      if (memberLength > bytes.size() - taken) return false;
      columns->emplace_back();
      columns->back().node = LittleInt(t + at);
      columns->back().SetView(bytes.data() + taken, memberLength);
      taken += memberLength;
    }
  }
  return true;
}

class TreeDecoder {
 public:
  TreeDecoder(QMZFilter* filter, const QMZModel* model, IXmlTextWriter* writer)
      : filter_(filter), model_(model), writer_(writer), columnOf_(model->nodes.size(), nullptr) {}

  void SetStructure(Column* structure) { structure_ = structure; }
  void SetColumns(std::deque<Column>* columns) {
    for (Column& c : *columns)
      if (c.node >= 0 && static_cast<size_t>(c.node) < columnOf_.size() && !columnOf_[static_cast<size_t>(c.node)])
        columnOf_[static_cast<size_t>(c.node)] = &c;
  }

  void DecodeTree() {
    size_t position = model_->roots.size() >= 2 ? ReadCode() : 0;
    if (position >= model_->roots.size()) return;
    DecodeElement(model_->roots[position], nullptr);
  }

 private:
  // An absent structure section reads as nothing (codes 0, bitmaps missing);
  // a present one that ends early is damage.
  uint32_t ReadCode() {
    if (!structure_) return 0;
    const uint8_t* first = structure_->Peek(1);
    if (!first) throw DecodeFailure();
    // A first byte of 0xF0 and above reads as 0 and is not taken.
    if (*first >= 0xF0) return 0;
    size_t length = *first < 0x80 ? 1 : *first < 0xC0 ? 2 : *first < 0xE0 ? 3 : 4;
    const uint8_t* code = structure_->Take(length);
    if (!code) throw DecodeFailure();
    int consumed = 0;
    return ByteCoderDecode(code, code + length, &consumed);
  }

  // A presence bitmap, copied: the structure's window moves on while the
  // items it governs are read.
  struct Bitmap {
    const uint8_t* bits = nullptr;
    int32_t count = 0;
    uint8_t small[16];
    std::vector<uint8_t> large;
  };

  // The presence bitmap of `node`; false when it is missing (absent section).
  bool ReadBitmap(const QMZModelNode* node, Bitmap* bitmap) {
    int32_t bits = node->OptionalItemCount();
    if (bits == 0) return true;
    if (!structure_) return false;
    size_t bytes = (static_cast<size_t>(bits) + 7) / 8;
    const uint8_t* stored = structure_->Take(bytes);
    if (!stored) throw DecodeFailure();
    uint8_t* copy = bitmap->small;
    if (bytes > sizeof bitmap->small) {
      bitmap->large.resize(bytes);
      copy = bitmap->large.data();
    }
    std::memcpy(copy, stored, bytes);
    bitmap->bits = copy;
    bitmap->count = bits;
    return true;
  }

  static bool Bit(const Bitmap& bitmap, int32_t i) {
    return i < bitmap.count && (bitmap.bits[i / 8] & (0x80 >> (i % 8))) != 0;
  }

  // Counts bytes before they are written: the writer produces exactly
  // these, so the budget holds for the text as it comes out.
  void Spend(uint64_t bytes) {
    output_ += bytes;
    if (output_ > kMaxOutput) throw DecodeFailure();
  }
  void CountParticle() {
    if (++particles_ > kMaxParticles) throw DecodeFailure();
  }
  static uint64_t NameSize(const std::wstring& name) { return XmlTextSize(name.data(), name.size(), false); }

  struct DepthGuard {
    explicit DepthGuard(int* depth) : depth_(depth) {
      if (++*depth_ > kMaxDepth) throw DecodeFailure();
    }
    ~DepthGuard() { --*depth_; }
    int* depth_;
  };

  uint32_t ReadCount(const QMZModelNode* c) {
    if (c->kind == QMZ_KIND_ALL) {
      uint32_t required = static_cast<uint32_t>(c->children.size() - static_cast<size_t>(c->optionalChildCount));
      return c->optionalChildCount > 0 ? ReadCode() + required : required;
    }
    if (c->ImplicitCount()) return static_cast<uint32_t>(c->maxOccurs);
    return ReadCode();
  }

  void DecodeParticle(const QMZModelNode* c, const QMZModelNode* parent) {
    uint32_t n = ReadCount(c);
    for (uint32_t i = 0; i < n; ++i) {
      if (c->kind == QMZ_KIND_ELEMENT)
        DecodeElement(c, parent);
      else
        DecodeGroup(c, parent);
    }
  }

  // Children in list order, each present one decoded its count of times.
  void DecodeChildren(const QMZModelNode* node, const QMZModelNode* parent, const Bitmap& bitmap, int32_t bit) {
    for (const QMZModelNode* c : node->children) {
      if (c->Optional() && !Bit(bitmap, bit++)) continue;
      DecodeParticle(c, parent);
    }
  }

  void DecodeElement(const QMZModelNode* e, const QMZModelNode* parent) {
    DepthGuard guard(&depth_);
    CountParticle();
    Bitmap bitmap;
    if (!ReadBitmap(e, &bitmap)) return;
    int32_t bit = 0;
    bool element = e->kind == QMZ_KIND_ELEMENT;
    if (element) {
      Spend(2 * NameSize(e->name) + 5);  // "<name" ">" "</name>"
      writer_->StartElement(e->name.c_str());
      for (const QMZModelNode* a : e->attributes) {
        if (a->Optional() && !Bit(bitmap, bit++)) continue;
        if (a->kind != QMZ_KIND_ATTRIBUTE) continue;
        Spend(NameSize(a->name) + 4);  // " name=\"" "\""
        writer_->StartAttribute(a->name.c_str());
        WriteValue(a);
        writer_->EndAttribute();
      }
    }
    if (e->text || !e->HasChildList()) WriteValue(e);
    DecodeChildren(e, e, bitmap, bit);
    if (element) writer_->EndElement(e->name.c_str());
    if (parent && parent->text) WriteValue(parent);
  }

  void DecodeGroup(const QMZModelNode* g, const QMZModelNode* parent) {
    DepthGuard guard(&depth_);
    CountParticle();
    switch (g->kind) {
      case QMZ_KIND_SEQUENCE: {
        Bitmap bitmap;
        if (!ReadBitmap(g, &bitmap)) return;
        DecodeChildren(g, parent, bitmap, 0);
        return;
      }
      case QMZ_KIND_CHOICE: {
        uint32_t k = ReadCode();
        if (k == 0 || k > g->children.size()) return;
        DecodeParticle(g->children[k - 1], parent);
        return;
      }
      case QMZ_KIND_ALL: {
        uint32_t k = ReadCode();
        if (k == 0) throw DecodeFailure();
        if (k > g->children.size()) return;
        DecodeParticle(g->children[k - 1], parent);
        return;
      }
      default:
        return;
    }
  }

  // Takes `size` bytes from the column; a value past its end is damage.
  static const uint8_t* Take(Column* c, size_t size) {
    const uint8_t* p = c->Take(size);
    if (!p) throw DecodeFailure();
    return p;
  }

  void WriteValue(const QMZModelNode* x) {
    Column* c = columnOf_[static_cast<size_t>(x->index)];
    if (!c) return;
    WriteColumnValue(x, c);
    c->ReleaseIfRead();
  }

  void WriteColumnValue(const QMZModelNode* x, Column* c) {
    switch (x->valueType) {
      case QMZ_VALUE_BOOL: {
        bool value = *Take(c, 1) != 0;
        Spend(value ? 4 : 5);
        writer_->WriteBool(value);
        return;
      }
      case QMZ_VALUE_INT: {
        int32_t value = LittleInt(Take(c, 4));
        char digits[16];
        Spend(static_cast<uint64_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
        writer_->WriteInt(value);
        return;
      }
      case QMZ_VALUE_DOUBLE:
      case QMZ_VALUE_DOUBLE2: {
        double value;
        std::memcpy(&value, Take(c, 8), 8);
        char text[kQMZDoubleTextSize];
        Spend(FormatQMZDouble(value, text));
        writer_->WriteDouble(value);
        return;
      }
      case QMZ_VALUE_STRING:
      case QMZ_VALUE_STRING2:
      case QMZ_VALUE_STRING3:
        WriteString(c);
        return;
      default:
        return;
    }
  }

  // The last character boundary at or before `length`: a lead byte whose
  // sequence runs past the end starts the next piece.
  static size_t CharacterBoundary(const uint8_t* text, size_t length) {
    for (size_t back = 1; back <= 3 && back <= length; ++back) {
      uint8_t b = text[length - back];
      if (b < 0x80) return length;
      if (b >= 0xC0) {
        size_t sequence = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        return sequence > back ? length - back : length;
      }
    }
    return length;
  }

  // A string goes out in pieces as its column is read: neither the column's
  // window nor the work buffer holds it whole, however long it is.
  void WriteString(Column* c) {
    size_t more = 1;
    for (;;) {
      size_t length = 0;
      bool terminated = false;
      const uint8_t* piece = c->PeekString(more, &length, &terminated);
      if (!piece) throw DecodeFailure();
      size_t whole = terminated ? length : CharacterBoundary(piece, length);
      WriteText(piece, whole);
      c->Skip(whole + (terminated ? 1 : 0));
      if (terminated) return;
      more = length - whole + 1;  // the cut character and at least one byte more
    }
  }

  // Whole characters of UTF-8 text, through the filter's work buffer a
  // slice at a time.
  void WriteText(const uint8_t* text, size_t length) {
    if (filter_->workCapacity < kWorkUnits) {
      wchar_t* buffer = new (std::nothrow) wchar_t[kWorkUnits];
      if (!buffer) throw DecodeFailure();
      delete[] filter_->workBuffer;
      filter_->workBuffer = buffer;
      filter_->workCapacity = kWorkUnits;
    }
    // A slice of n bytes converts to n code units at most.
    const size_t slice = static_cast<size_t>(filter_->workCapacity) - 1;
    while (length > 0) {
      size_t n = length <= slice ? length : CharacterBoundary(text, slice);
      if (n == 0) n = slice;
      bool ascii = true;
      for (size_t i = 0; i < n; ++i) {
        uint8_t b = text[i];
        if (b >= 0x20 && b < 0x80) continue;
        // XML has no form for these control characters, not even a
        // reference: written raw they would make text no parser takes.
        if (b < 0x20) {
          if (b != '\t' && b != '\n' && b != '\r') throw DecodeFailure();
          continue;
        }
        ascii = false;
        // Nor for U+FFFE and U+FFFF (EF BF BE, EF BF BF).
        if (b == 0xEF && n - i > 2 && text[i + 1] == 0xBF && (text[i + 2] & 0xFE) == 0xBE) throw DecodeFailure();
      }
      wchar_t* out = filter_->workBuffer;
      int units = static_cast<int>(n);
      if (ascii) {
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<wchar_t>(text[i]);
      } else {
        units = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(text), static_cast<int>(n), out,
                                    filter_->workCapacity - 1);
      }
      if (units > 0) {
        out[units] = L'\0';
        Spend(XmlTextSize(out, static_cast<size_t>(units), true));
        writer_->WriteText16(out, units);
      }
      text += n;
      length -= n;
    }
  }

  QMZFilter* filter_;
  const QMZModel* model_;
  IXmlTextWriter* writer_;
  std::vector<Column*> columnOf_;
  Column* structure_ = nullptr;  // null: no structure section
  int depth_ = 0;
  uint64_t output_ = kDeclarationSize;
  uint64_t particles_ = 0;
};

bool ReadExactly(ICodecStream* s, void* into, int64_t length) {
  if (length < 0 || length > INT32_MAX) return false;
  int32_t got = 0;
  return s->Read(into, static_cast<int32_t>(length), &got) == 0 && got == length;
}

bool ReadInt(ICodecStream* s, int32_t* v) {
  uint8_t b[4];
  if (!ReadExactly(s, b, 4)) return false;
  *v = LittleInt(b);
  return true;
}

bool DecodeSections(ICodecStream* s, IXmlTextWriter* w, QMZFilter* f) {
  const QMZModel* model = f->definition->model;
  uint8_t magic[5];
  int32_t version;
  uint8_t id[16];
  uint8_t reserved;
  uint8_t flags;
  if (!ReadExactly(s, magic, 5) || !ReadInt(s, &version) || version > 1) return false;
  if (!ReadExactly(s, id, 16) || std::memcmp(id, f->definition->id.data(), 16) != 0) return false;
  if (!ReadExactly(s, &reserved, 1) || !ReadExactly(s, &flags, 1)) return false;

  int32_t words[4];
  int32_t structureLength = 0;
  int32_t dataLength = 0;
  int32_t tableLength = 0;
  for (int bit : {8, 4, 2, 1}) {
    if (!(flags & bit)) continue;
    int count = bit == 1 ? 4 : 2;
    for (int i = 0; i < count; ++i)
      if (!ReadInt(s, &words[i])) return false;
    if (bit == 2) structureLength = words[1];
    if (bit == 1) {
      dataLength = words[1];
      tableLength = words[3];
    }
  }
  // Lengths are checked against the file before anything is allocated.
  const int64_t fileLeft = static_cast<int64_t>(s->GetSize());

  Budget budget(kMaxInflated);
  std::vector<uint8_t> packedStructure;
  // Inflated as the tree reads it: structure that inflates far beyond what
  // the document reads costs its window, not its size. Every byte it
  // inflates still counts against the budget.
  Column structure;
  bool hasStructure = (flags & 2) && structureLength > 0;
  int64_t needed = hasStructure ? structureLength : 0;
  if (needed > fileLeft) return false;
  if (hasStructure) {
    packedStructure.resize(static_cast<size_t>(structureLength));
    if (!ReadExactly(s, packedStructure.data(), structureLength)) return false;
    structure.StartStream(packedStructure.data(), structureLength, &budget, true);
  }

  StreamPool pool(kMaxOpenStreams);
  std::deque<Column> columns;
  std::deque<std::vector<uint8_t>> groupData;
  std::vector<uint8_t> block;
  // The encoder writes a values section only with columns in it: a block
  // length of 0 or less is damage, not a document without values.
  if ((flags & 1) && dataLength <= 0) return false;
  if (flags & 1) {
    int64_t tableSize = static_cast<int64_t>(tableLength) - 2;
    if (tableSize <= 0 || needed + dataLength + 2 + tableSize > fileLeft) return false;
    block.resize(static_cast<size_t>(dataLength));
    if (!ReadExactly(s, block.data(), dataLength)) return false;
    uint8_t lead[2];
    if (!ReadExactly(s, lead, 2)) return false;
    std::vector<uint8_t> table(static_cast<size_t>(tableSize));
    if (!ReadExactly(s, table.data(), tableSize)) return false;
    // The largest table a model allows: two counts, and per node one
    // standalone entry, one group head and one member entry.
    const uint64_t tableLimit = 8 + 24ull * model->nodes.size();
    if (lead[1] != 0) {
      std::vector<uint8_t> inflated;
      if (!InflateBounded(table.data(), tableSize, tableLimit, &inflated) || inflated.empty()) return false;
      table.swap(inflated);
    }
    if (table.size() > tableLimit) return false;
    if (!ParseValueTable(block, table, model->nodes.size(), &budget, &pool, &columns, &groupData)) return false;
  }

  TreeDecoder tree(f, model, w);
  tree.SetStructure(hasStructure ? &structure : nullptr);
  tree.SetColumns(&columns);
  w->StartDocument();
  tree.DecodeTree();
  // Damage in what the document did not read of the structure or a column
  // still counts.
  if (hasStructure && !structure.Finish()) return false;
  for (Column& c : columns)
    if (!c.Finish()) return false;
  w->EndDocument();
  return true;
}

}  // namespace

bool DecodeQMZStream(ICodecStream* source, IXmlTextWriter* writer, QMZFilter* filter) {
  if (!source || !writer || !filter || !filter->definition || !filter->definition->model) return false;
  try {
    return DecodeSections(source, writer, filter);
  } catch (const DecodeFailure&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool DecodeQMZFile(QMZFilter* filter, const wchar_t* sourcePath, const wchar_t* destinationPath) {
  if (!filter) return false;
  CFileStream destination(destinationPath, false);
  destination.Reset();
  bool result = false;
  {
    CXmlTextWriter writer(&destination);
    if (filter->definition && sourcePath) {
      CFileStream source(sourcePath, true);
      result = DecodeQMZStream(&source, &writer, filter);
    }
  }
  destination.Flush();
  return result;
}
