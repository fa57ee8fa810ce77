/*
 * Turns the converter's job chains into a line-based text and parses that text back into chains
 * held by a CJobChains. WriteJobText walks each chain and writes it through the Field helpers,
 * which escape texts with Escape and skip absent ones. ReadJobText splits the text into lines.
 * Each bare record name links a new record at the tail of its chain, and the key lines after it
 * fill that newest record, with Unescape undoing the escapes. Every record and text that
 * ReadJobText makes is allocated through the CJobChains it fills, so the chains are valid only
 * while that object lives.
 */
#include "FwRecords.h"

#include <cstdlib>
#include <cstring>

#include "standin.h"

namespace fw {
namespace {

// Guards the walk over a caller's chain against a cycle.
const int kMaxChain = 100000;

// The percent sign is escaped as well as CR and LF, so "100%\nodd" becomes "100%25%0Aodd". A value
// then never holds a raw line break that the reader would take as the end of its line, and a
// literal percent cannot be read back as an escape.
std::string Escape(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '%') out += "%25";
    else if (*p == '\r') out += "%0D";
    else if (*p == '\n') out += "%0A";
    else out += *p;
  }
  return out;
}

// Reverses Escape. A percent sign is decoded only when at least two characters follow it and they
// are 25, 0D or 0A, and i += 2 then skips them. Any other code, such as %41, is copied through
// unchanged.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      std::string code = text.substr(i + 1, 2);
      if (code == "25") { out += '%'; i += 2; continue; }
      if (code == "0D") { out += '\r'; i += 2; continue; }
      if (code == "0A") { out += '\n'; i += 2; continue; }
    }
    out += text[i];
  }
  return out;
}

// A text field gets a line only when its pointer is set. This lets the reader tell an absent text
// from an empty one: an absent text has no line and stays null, while an empty one has an
// "Output=" line and is read back as "".
void Field(std::string* out, const char* key, const char* text) {
  if (text) *out += std::string(key) + "=" + Escape(text) + "\n";
}

// Numbers always get a line, including zero and negative values.
void Field(std::string* out, const char* key, int32_t value) {
  *out += std::string(key) + "=" + std::to_string(value) + "\n";
}

}  // namespace

// Records handed out here belong to the CJobChains that allocated them. A caller's delete
// therefore only logs the flags and frees nothing.
void* CRecordBase::DeletingDestructor(unsigned flags) {
  standin::Logf(L"Ferrywell", L"record deleted by caller (flags %u)", flags);
  return this;
}

// Copies strlen + 1 bytes, so "ab" takes 3 with its terminator. Growing texts_ moves only the
// owning pointers, so buffers returned earlier keep their addresses.
char* CJobChains::Text(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  texts_.emplace_back(new char[n]);
  std::memcpy(texts_.back().get(), text, n);
  return texts_.back().get();
}

std::string WriteJobText(const LumJob* jobs, const PsJob* psJobs, const PageMerge* merges, int32_t kind,
                         int32_t reserved1, int32_t reserved2, const AttachmentFile* attachments) {
  std::string out = "[FerrywellJob]\n";
  Field(&out, "Kind", kind);
  Field(&out, "Reserved1", reserved1);
  Field(&out, "Reserved2", reserved2);
  // One counter is shared by every loop below, so kMaxChain caps the records written across all
  // chains together, not per chain. A chain that links back on itself stops the walk instead of
  // writing forever.
  int guard = 0;
  for (const LumJob* j = jobs; j && guard < kMaxChain; j = j->next, ++guard) {
    out += "LumJob\n";
    Field(&out, "Output", j->outputPath);
    Field(&out, "CoverBitmap", j->coverBitmapPath);
    Field(&out, "Packaged", j->packagedOutput);
    // Each LumJob's PsFile records are written right after it, which is what lets the reader
    // attach them to the newest LumJob.
    for (const PsFileItem* i = j->items; i && guard < kMaxChain; i = i->next, ++guard) {
      out += "PsFile\n";
      Field(&out, "Path", i->path);
      Field(&out, "First", i->firstPage);
      Field(&out, "Last", i->lastPage);
      Field(&out, "Cover", i->coverFlag);
    }
  }
  for (const PsJob* p = psJobs; p && guard < kMaxChain; p = p->next, ++guard) {
    out += "PsJob\n";
    Field(&out, "Source", p->sourcePath);
    Field(&out, "Template", p->templateName);
    Field(&out, "Third", p->thirdText);
    Field(&out, "Cover", p->coverPath);
    Field(&out, "CoverOption", p->coverOption);
  }
  for (const PageMerge* m = merges; m && guard < kMaxChain; m = m->next, ++guard) {
    out += "PageMerge\n";
    Field(&out, "Output", m->outputPath);
    Field(&out, "Value", m->mergeValue);
    // MergeItem records likewise follow their own PageMerge directly.
    for (const PageMergePsItem* i = m->items; i && guard < kMaxChain; i = i->next, ++guard) {
      out += "MergeItem\n";
      Field(&out, "Path", i->path);
      Field(&out, "Value", i->itemValue);
    }
  }
  for (const AttachmentFile* a = attachments; a && guard < kMaxChain; a = a->next, ++guard) {
    out += "Attachment\n";
    Field(&out, "Path", a->path);
  }
  return out;
}

// Splits on LF and drops a trailing CR from each line, so CRLF and LF files read the same. A text
// ending in a line break adds no empty last line, because pos then equals the size.
bool ReadJobText(const std::string& text, CJobChains* out) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = end + 1;
  }
  // The first line must match the header exactly. An empty text or any other first line is refused
  // before anything is allocated.
  if (lines.empty() || lines[0] != "[FerrywellJob]") return false;

  // Tails of each chain, so records keep their file order.
  LumJob* lumTail = nullptr;
  PsFileItem* psFileTail = nullptr;
  PsJob* psJobTail = nullptr;
  PageMerge* mergeTail = nullptr;
  PageMergePsItem* mergeItemTail = nullptr;
  AttachmentFile* attachTail = nullptr;
  std::string current;  // the record that the key lines belong to

  for (size_t n = 1; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    // Blank lines are skipped and do not end the current record.
    if (line.empty()) continue;
    size_t eq = line.find('=');
    // A line without '=' names a record. It becomes current, a new record is appended at its
    // chain's tail, and later key lines fill that record.
    if (eq == std::string::npos) {
      current = line;
      if (line == "LumJob") {
        LumJob* r = out->New<LumJob>();
        (lumTail ? lumTail->next : out->jobs) = r;
        lumTail = r;
        // A new LumJob starts its own item chain, so the PsFile lines that follow go to it and not
        // to the previous job.
        psFileTail = nullptr;
      } else if (line == "PsFile") {
        // A PsFile with no LumJob before it makes the whole text invalid. Records already linked
        // stay in out.
        if (!lumTail) return false;
        PsFileItem* r = out->New<PsFileItem>();
        (psFileTail ? psFileTail->next : lumTail->items) = r;
        psFileTail = r;
      } else if (line == "PsJob") {
        PsJob* r = out->New<PsJob>();
        (psJobTail ? psJobTail->next : out->psJobs) = r;
        psJobTail = r;
      } else if (line == "PageMerge") {
        PageMerge* r = out->New<PageMerge>();
        (mergeTail ? mergeTail->next : out->merges) = r;
        mergeTail = r;
        mergeItemTail = nullptr;
      } else if (line == "MergeItem") {
        // A MergeItem needs a PageMerge before it, in the same way.
        if (!mergeTail) return false;
        PageMergePsItem* r = out->New<PageMergePsItem>();
        (mergeItemTail ? mergeItemTail->next : mergeTail->items) = r;
        mergeItemTail = r;
      } else if (line == "Attachment") {
        AttachmentFile* r = out->New<AttachmentFile>();
        (attachTail ? attachTail->next : out->attachments) = r;
        attachTail = r;
      } else {
        // Any unknown bare line rejects the text.
        return false;
      }
      continue;
    }
    // Each value is both copied as text and parsed as a number, and the key then picks the one it
    // needs. A non-numeric value such as "abc" parses to 0, and the copied text stays owned by out
    // even when only the number is used.
    std::string key = line.substr(0, eq), value = Unescape(line.substr(eq + 1));
    char* text = out->Text(value.c_str());
    int32_t number = (int32_t)std::strtol(value.c_str(), nullptr, 10);
    // Key lines before the first record name set the three header numbers. Keys unknown to the
    // current record are ignored here and in every branch below.
    if (current.empty()) {
      if (key == "Kind") out->kind = number;
      else if (key == "Reserved1") out->reserved1 = number;
      else if (key == "Reserved2") out->reserved2 = number;
    } else if (current == "LumJob") {
      if (key == "Output") lumTail->outputPath = text;
      else if (key == "CoverBitmap") lumTail->coverBitmapPath = text;
      else if (key == "Packaged") lumTail->packagedOutput = number;
    } else if (current == "PsFile") {
      if (key == "Path") psFileTail->path = text;
      else if (key == "First") psFileTail->firstPage = number;
      else if (key == "Last") psFileTail->lastPage = number;
      else if (key == "Cover") psFileTail->coverFlag = number;
    } else if (current == "PsJob") {
      if (key == "Source") psJobTail->sourcePath = text;
      else if (key == "Template") psJobTail->templateName = text;
      else if (key == "Third") psJobTail->thirdText = text;
      else if (key == "Cover") psJobTail->coverPath = text;
      else if (key == "CoverOption") psJobTail->coverOption = number;
    } else if (current == "PageMerge") {
      if (key == "Output") mergeTail->outputPath = text;
      else if (key == "Value") mergeTail->mergeValue = number;
    } else if (current == "MergeItem") {
      if (key == "Path") mergeItemTail->path = text;
      else if (key == "Value") mergeItemTail->itemValue = number;
    } else if (current == "Attachment") {
      if (key == "Path") attachTail->path = text;
    }
  }
  // Reaching the end of the text counts as success even when no record was read.
  return true;
}

}  // namespace fw
