// Compact XML codec throughput against zlib on the same XML text; see README.md.
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qmz_codec.h"
#include "qmz_fixture.h"

using namespace qmzfix;

namespace {

// GetTempPathW returns the folder with a trailing backslash, so main appends file names to it
// directly.
std::wstring TempFolder() {
  wchar_t path[MAX_PATH];
  GetTempPathW(MAX_PATH, path);
  return path;
}

// Returns false when the file cannot be opened, when fewer bytes are written than asked, or when
// closing fails; the file is closed even after a short write.
bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Reads in 64 KiB chunks until fread returns 0; a file that cannot be opened gives an empty
// string, which the comparisons in main then see as different from any non-empty text.
std::string ReadBytes(const std::wstring& path) {
  std::string out;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return out;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  std::fclose(f);
  return out;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// 30 nodes: db > rec* (attributes id, name, score?, ok) > 24 fields of the
// four value types.
constexpr int kFields = 24;
// Node indices follow push order: db is 0 and lists node 1 as its child, rec is 1 with attributes
// 2 to 5 and fields 6 to 29, so 2 + 4 + 24 = 30 nodes; BenchCompact uses the same indices for its
// columns.
std::vector<Node> BenchModel() {
  std::vector<Node> nodes;
  std::vector<int32_t> fields;
  for (int i = 0; i < kFields; ++i) fields.push_back(6 + i);
  nodes.push_back(Elem(L"db", 4, {}, {1}));
  nodes.push_back(Elem(L"rec", 4, {2, 3, 4, 5}, fields, 1, -1));
  nodes.push_back(Attr(L"id", 1, true));
  nodes.push_back(Attr(L"name", 4, true));
  nodes.push_back(Attr(L"score", 2, false));
  nodes.push_back(Attr(L"ok", 0, true));
  static const int kTypes[4] = {4, 1, 2, 0};
  // The type codes match the attributes that get the same kind of value in BenchCompact: name is 4
  // and gets Str, id is 1 and gets Int, score is 2 and gets Dbl, ok is 0 and gets Bool; the switch
  // on i % 4 there must keep this order.
  for (int i = 0; i < kFields; ++i) nodes.push_back(Elem(L"field" + std::to_wstring(i), kTypes[i % 4]));
  return nodes;
}

// The compact file of `records` records.
std::string BenchCompact(int records) {
  Compact c;
  c.id = Id('Q');
  c.structure = true;
  c.structureBytes = Code(static_cast<uint32_t>(records));
  // One column per node index; columns 0 and 1 (db and rec) never get values.
  std::vector<std::string> columns(30);
  // A fixed seed makes every run build the same values, so timings from different runs use the
  // same input.
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int r = 0; r < records; ++r) {
    // Records 0, 3, 6, ... have no score, and one bit per record after the record count marks
    // which do; for 3 records the bits are 0, 1, 1 and column 4 gets two values.
    bool score = (r % 3) != 0;
    c.structureBytes += Bits(score ? "1" : "0");
    columns[2] += Int(r);
    // The & here and the < and > in the field strings are characters that XML text has to escape.
    columns[3] += Str("record & name " + std::to_string(next() % 100000));
    if (score) columns[4] += Dbl((next() % 100000) / 64.0);
    columns[5] += Bool(next() & 1);
    for (int i = 0; i < kFields; ++i) {
      switch (i % 4) {
        case 0: columns[6 + i] += Str("text value <" + std::to_string(next() % 1000000) + ">"); break;
        // next() % 2000000 minus 1000000 gives values from -1000000 to 999999.
        case 1: columns[6 + i] += Int(static_cast<int32_t>(next() % 2000000) - 1000000); break;
        case 2: columns[6 + i] += Dbl((next() % 1000000) / 1024.0); break;
        default: columns[6 + i] += Bool(next() & 1); break;
      }
    }
  }
  // Empty columns are left out: 0 and 1 always, and 4 as well when records is 1, since record 0
  // has no score.
  for (int i = 2; i < 30; ++i)
    if (!columns[i].empty()) c.standalone.push_back({i, columns[i]});
  return Build(c);
}

}  // namespace

int main(int argc, char** argv) {
  // Defaults: 3 rounds, 30000 records.
  int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  int records = argc > 2 ? std::atoi(argv[2]) : 30000;
  std::wstring dir = TempFolder();
  std::wstring def = dir + L"bench_qmz.qmd", compact = dir + L"bench_qmz.qmz", xml = dir + L"bench_qmz.xml",
               base = dir + L"bench_qmz_base.xml", encoded = dir + L"bench_qmz_enc.qmz";
  if (!WriteBytes(def, Definition(Id('Q'), BenchModel(), {0})) || !WriteBytes(compact, BenchCompact(records))) {
    std::printf("cannot write the inputs\n");
    return 2;
  }
  // One filter built from the definition file serves every decode and encode below and is freed
  // only at the end.
  QMZFilter* filter = CreateQMZFilter(def.c_str());
  double decodeBest = 1e9, inflateBest = 1e9;
  std::string text;
  // Each round rewrites the same XML file; only the fastest round counts.
  for (int i = 0; i < rounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    if (!DecodeQMZFile(filter, compact.c_str(), xml.c_str())) {
      std::printf("decode failed\n");
      return 1;
    }
    decodeBest = std::min(decodeBest, Seconds(std::chrono::steady_clock::now() - t0));
  }
  // The zlib baseline works on exactly the decoded text, so both sides handle the same bytes.
  text = ReadBytes(xml);
  std::string packed = Deflated(text, false);
  std::vector<unsigned char> out(65536);
  // Like the decode, the baseline ends in a file: inflate into a 64 KiB buffer and write each
  // filled part; the loop stops at the first result other than Z_OK, normally Z_STREAM_END.
  for (int i = 0; i < rounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    FILE* f = _wfopen(base.c_str(), L"wb");
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(&packed[0]);
    z.avail_in = static_cast<uInt>(packed.size());
    int r;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      r = inflate(&z, Z_NO_FLUSH);
      std::fwrite(out.data(), 1, out.size() - z.avail_out, f);
    } while (r == Z_OK);
    inflateEnd(&z);
    std::fclose(f);
    inflateBest = std::min(inflateBest, Seconds(std::chrono::steady_clock::now() - t0));
  }
  // The inflated file must equal the text; otherwise status becomes 1.
  bool same = ReadBytes(base) == text;
  std::printf("XML text: %zu bytes; compact file: %zu bytes; zlib form: %zu bytes\n", text.size(),
              ReadBytes(compact).size(), packed.size());
  std::printf("decode to file: %.3f s; zlib inflate to file: %.3f s; ratio %.2f (goal <= 3)\n", decodeBest,
              inflateBest, decodeBest / inflateBest);
  int status = same ? 0 : 1;

  // Encode the decoded text back, against deflating it at the default level.
  double encodeBest = 1e9, deflateBest = 1e9;
  size_t deflatedSize = 0;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    if (!EncodeQMZFile(xml.c_str(), filter, encoded.c_str())) {
      std::printf("encode failed\n");
      return 1;
    }
    encodeBest = std::min(encodeBest, Seconds(std::chrono::steady_clock::now() - t0));
  }
  // The deflate baseline also reads the XML file and writes its result, so encode and deflate both
  // go from file to file.
  for (int i = 0; i < rounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    std::string deflated = Deflated(ReadBytes(xml), false);
    WriteBytes(base, deflated);
    deflateBest = std::min(deflateBest, Seconds(std::chrono::steady_clock::now() - t0));
    deflatedSize = deflated.size();
  }
  // Decodes the encoded file into base, overwriting the inflate output, and requires the original
  // text back; a failure sets status to 1 but the report is still printed.
  if (!DecodeQMZFile(filter, encoded.c_str(), base.c_str()) || ReadBytes(base) != text) {
    std::printf("the encoded file does not decode back to the text\n");
    status |= 1;
  }
  std::printf("encode from file: %.3f s (%zu bytes); zlib deflate from file: %.3f s (%zu bytes); ratio %.2f (goal <= 3)\n",
              encodeBest, ReadBytes(encoded).size(), deflateBest, deflatedSize, encodeBest / deflateBest);
  FreeQMZFilter(filter);
  // Removes all five temporary files before returning.
  for (const std::wstring* p : {&def, &compact, &xml, &base, &encoded}) _wremove(p->c_str());
  return status;
}
