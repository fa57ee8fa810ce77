// Lays out 5 MB of prose (a fixed word list and seed, one paragraph in ten
// Chinese) as blocks of 200 to 2,000 characters, 700 px wide at 14.67 px,
// with DejaVu Serif and WenQuanYi Micro Hei, the way the engine drives the
// library: layout box, LayoutBlock, the result's height and count, and the
// walk over every item and its line. The baseline, in the same run, sums
// the same characters' advances through the library's own metric lookup,
// without breaking or results. Best of five rounds each.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "LythProcessor.h"
#include "font_face.h"

namespace {

// Width and size are shared by the baseline and the layout; the line height is 1.2 times the size,
// about 17.6 px.
const double kWidth = 700, kSize = 14.67, kLineHeight = 14.67 * 1.2;
// 5u << 20 is 5,242,880 bytes. MakeProse keeps adding blocks until it reaches this, so the last
// block takes the total slightly past it.
const size_t kTotalBytes = 5u << 20;
const int kRounds = 5;

const wchar_t kSerif[] = L"Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSerif.ttf";
const wchar_t kHei[] = L"Z:\\usr\\share\\fonts\\truetype\\wqy\\wqy-microhei.ttc";

struct Block {
  std::wstring text;
  bool chinese;
};

// The fixed seed makes every run build the same prose. Next is a linear congruential step modulo
// 2^32 on this shared state, so each call changes every later draw.
uint32_t g_seed = 20240611;
uint32_t Next() { return g_seed = g_seed * 1664525u + 1013904223u; }

// Counts the UTF-8 length one UTF-16 unit at a time: a space counts 1, a unit below 0x800 counts 2
// and a Chinese character counts 3.
size_t Utf8Bytes(const std::wstring& s) {
  size_t n = 0;
  for (wchar_t c : s) n += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  return n;
}

// Blocks are built until their UTF-8 total, returned through bytes, reaches kTotalBytes. Block n
// is Chinese when n % 10 is 9, so blocks 9, 19 and 29 are Chinese. Each block's length is drawn
// before its text.
std::vector<Block> MakeProse(size_t* bytes) {
  static const wchar_t* words[] = {
      L"the", L"of", L"and", L"a", L"to", L"in", L"is", L"you", L"that", L"it", L"he", L"was", L"for", L"on",
      L"are", L"as", L"with", L"his", L"they", L"at", L"be", L"this", L"have", L"from", L"or", L"one", L"had",
      L"by", L"word", L"but", L"not", L"what", L"all", L"were", L"we", L"when", L"your", L"can", L"said",
      L"there", L"use", L"an", L"each", L"which", L"she", L"do", L"how", L"their", L"if", L"will", L"up",
      L"other", L"about", L"out", L"many", L"then", L"them", L"these", L"so", L"some", L"her", L"would",
      L"make", L"like", L"him", L"into", L"time", L"has", L"look", L"two", L"more", L"write", L"go", L"see",
      L"number", L"no", L"way", L"could", L"people", L"my", L"than", L"first", L"water", L"been", L"call",
      L"who", L"oil", L"its", L"now", L"find", L"long", L"down", L"day", L"did", L"get", L"come", L"made",
      L"may", L"part", L"over-long", L"well-known", L"paragraph,", L"sentence."};
  static const wchar_t hanzi[] =
      L"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后"
      L"多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还"
      L"因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结";
  std::vector<Block> blocks;
  *bytes = 0;
  for (size_t n = 0; *bytes < kTotalBytes; ++n) {
    Block b;
    b.chinese = n % 10 == 9;
    // Next() % 1801 is 0 to 1,800, so want ranges from 200 to 2,000 UTF-16 units.
    size_t want = 200 + Next() % 1801;
    while (b.text.size() < want) {
      if (b.chinese) {
        // The minus one leaves out the string's terminating null, so only real characters are
        // drawn.
        b.text += hanzi[Next() % (sizeof hanzi / sizeof hanzi[0] - 1)];
        // About one character in twelve is followed by a mark: two times in three the first mark,
        // otherwise the second.
        if (Next() % 12 == 0) b.text += Next() % 3 ? L'\xFF0C' : L'\x3002';
      } else {
        if (!b.text.empty()) b.text += L' ';
        b.text += words[Next() % (sizeof words / sizeof words[0])];
      }
    }
    // The text overshoots want and is cut back to exactly want units, so the last word may be cut
    // off. Bytes are counted after the cut.
    b.text.resize(want);
    *bytes += Utf8Bytes(b.text);
    blocks.push_back(std::move(b));
  }
  return blocks;
}

// Hands one block to the processor as a single text run. The first Pull fills the run and sets
// pulled, and the next returns false, which ends the block. main must point block at the next
// block and clear pulled before each LayoutBlock.
struct Feed {
  const Block* block = nullptr;
  bool pulled = false;
  static bool LYTH_CALL Pull(void* context, BlockRunRecord* run) {
    Feed* f = static_cast<Feed*>(context);
    if (f->pulled) return false;
    f->pulled = true;
    ResetBlockRunRecord(run);
    run->id = 1;
    // The run borrows the block's buffer; blocks is not changed until main returns.
    run->text = f->block->text.c_str();
    run->fontPath = f->block->chinese ? kHei : kSerif;
    run->fontSize = kSize;
    run->lineHeight = kLineHeight;
    run->fed = 1;
    run->isText = 1;
    return true;
  }
};

// For example, 3,000,000 ticks at a frequency of 10,000,000 per second give 0.3 s.
double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

}  // namespace

int main() {
  if (GetFileAttributesW(kSerif) == INVALID_FILE_ATTRIBUTES || GetFileAttributesW(kHei) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "needs fonts-dejavu-core and fonts-wqy-microhei\n");
    return 1;
  }
  // The call log would measure file appends, not line breaking.
  wchar_t temp[MAX_PATH];
  // The control file goes into a folder under the temp path before LP_Initialize. The same folder
  // is named by the environment variable and passed to LP_Initialize.
  GetTempPathW(MAX_PATH, temp);
  std::wstring dir = std::wstring(temp) + L"lyth-bench\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  HANDLE ctl = CreateFileW((dir + L"LythProcessor.ctl").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(ctl, "log=0\n", 6, &written, nullptr);
  CloseHandle(ctl);
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir.c_str());

  size_t bytes = 0;
  std::vector<Block> blocks = MakeProse(&bytes);
  size_t characters = 0;
  for (const Block& b : blocks) characters += b.text.size();

  std::unique_ptr<CFontFace> serif, hei;
  // These faces serve only the baseline; the layout receives just the font path through each run.
  if (CFontFace::Load(kSerif, &serif) != CFontFace::kLoaded || CFontFace::Load(kHei, &hei) != CFontFace::kLoaded) {
    std::fprintf(stderr, "fonts not readable\n");
    return 1;
  }

  LP_Initialize(dir.c_str());
  Feed feed;
  const double page[4] = {0, 0, kWidth, 1000};
  // One processor serves every block and round; Pull reads whichever block feed points at when
  // LayoutBlock runs.
  ILythBlockProcessor* processor = CreateHTMLBlockProcessor(page, 0, 0, &feed, &Feed::Pull, 0);
  if (!processor) return 1;

  double bestLayout = 1e30, bestBase = 1e30, bestBreak = 1e30, sum = 0;
  long long lines = 0, items = 0;
  for (int round = 0; round < kRounds; ++round) {
    LARGE_INTEGER t0, t1, t2;
    QueryPerformanceCounter(&t0);
    double total = 0;
    for (const Block& b : blocks) {
      const CFontFace* face = b.chinese ? hei.get() : serif.get();
      // Advances are in font units, and scale converts them to pixels. For a face of 1000 units
      // per em, scale is 0.01467 px per unit.
      const double scale = kSize / face->UnitsPerEm();
      for (wchar_t c : b.text) total += face->AdvanceUnits(uint16_t(c)) * scale;
    }
    QueryPerformanceCounter(&t1);
    bestBase = std::min(bestBase, Seconds(t0, t1));
    long long roundLines = 0, roundItems = 0;
    // The height is the largest double, so the box never stops a block early.
    const double box[4] = {0, 0, kWidth, 1.7976931348623157e308};
    LARGE_INTEGER b0, b1;
    QueryPerformanceCounter(&b0);
    // Here the result is neither fetched nor walked, so this loop times LayoutBlock on its own.
    for (const Block& b : blocks) {
      feed.block = &b;
      feed.pulled = false;
      processor->SetLayoutBox(box);
      processor->LayoutBlock();
    }
    QueryPerformanceCounter(&b1);
    bestBreak = std::min(bestBreak, Seconds(b0, b1));
    QueryPerformanceCounter(&t1);  // the whole road: breaking, results and the walk
    for (const Block& b : blocks) {
      feed.block = &b;
      feed.pulled = false;
      processor->SetLayoutBox(box);
      int32_t status = processor->LayoutBlock();
      ILythLayoutResult* result = processor->GetLayoutResult();
      // Status 1 or 2 counts as success; any other status, or a missing result, ends the program
      // with code 2.
      if ((status != 1 && status != 2) || !result) return 2;
      // Both values are discarded; they are read only so that their cost is timed.
      result->GetHeight();
      result->GetItemCount();
      result = processor->GetLayoutResult();
      result->Rewind();
      BlockItemRecord item;
      BlockLineRecord line;
      int32_t lastLine = -1;
      while (result->MoveNext()) {
        result->GetItem(&item);
        result->GetItemLine(&line);
        if (line.index != lastLine) ++roundLines, lastLine = line.index;
        ++roundItems;
      }
      result->Close();
    }
    QueryPerformanceCounter(&t2);
    bestLayout = std::min(bestLayout, Seconds(t1, t2));
    sum = total;
    lines = roundLines;
    items = roundItems;
  }
  DestroyHTMLBlockProcessor(processor);
  LP_Destroy();

  // Megabytes here are 10^6 bytes, so 5,242,880 bytes print as 5.24 MB. Each rate is this figure
  // divided by a best time.
  double mb = bytes / 1e6;
  std::printf("prose: %.2f MB (UTF-8), %zu characters, %zu blocks; %lld items on %lld lines; advances sum %.1f px\n",
              mb, characters, blocks.size(), items, lines, sum);
  std::printf("baseline (advance lookup and sum): %.4f s, %.1f MB/s\n", bestBase, mb / bestBase);
  std::printf("layout (breaking, results, walk):  %.4f s, %.1f MB/s\n", bestLayout, mb / bestLayout);
  std::printf("  of which breaking alone (no walk):  %.4f s, %.1f MB/s\n", bestBreak, mb / bestBreak);
  std::printf("ratio layout / baseline: %.2f (breaking alone: %.2f)\n", bestLayout / bestBase, bestBreak / bestBase);
  return 0;
}
