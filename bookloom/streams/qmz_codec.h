// The compact binary XML codec: an XML document whose vocabulary a
// definition file fixes is stored as structure bits against the model plus
// zlib-compressed typed value columns, and decoded back to UTF-8 XML text.
//
// Compact file: "??QMZ" (not compared), version (1; any value up to 1 is
// read), the 16-byte definition id, a zero byte, section flags (2 structure,
// 1 values; 8 and 4 reserved), the section header words, then the structure
// body (one zlib stream) and the values body (data block, two lead bytes,
// the column table).
//
// Failures are a false result; refusal messages go to standard output. The
// only exception is std::runtime_error("CFileStream -- Cannot open file!")
// when a path cannot be opened: it passes out of CreateQMZFilter,
// DecodeQMZFile and EncodeQMZFile to the caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec_file_stream.h"
#include "qmz_model.h"
#include "xml_text_writer.h"

struct QMZDefinition {
  QMZDefinitionId id;
  const QMZModel* model;  // shared through the model cache; null when the file was bad
};

struct QMZFilter {
  QMZDefinition* definition;  // null when no definition path was given
  wchar_t* workBuffer;        // scratch for decoded strings, converted a slice at a time
  int32_t workCapacity;       // in code units
};

// A new filter over the definition file at `definitionPath` (may be null).
// A definition file that fails its checks leaves the filter without a model
// (every decode and encode then gives false). Null only when memory ran out.
// Throws when the definition file cannot be opened (nothing leaks).
QMZFilter* CreateQMZFilter(const wchar_t* definitionPath);
// Frees the filter and its definition record (the model stays cached).
void FreeQMZFilter(QMZFilter* filter);

// Decodes the compact file at `sourcePath` into XML text at `destinationPath`.
// The destination is opened (created) and truncated before the source is
// opened. False on any failure: a missing model, version above 1, wrong id,
// short or damaged sections, damaged zlib data or value table, more columns
// or groups than the model has nodes, a value table larger than the model
// allows, structure and group data, column windows and inflaters holding
// more than kQMZMaxHeld together (every structure byte and every column byte
// the document does not read counts for good; a column read side by side
// with hundreds of others keeps the rest of its stream only while it fits,
// else it is inflated again up to its place when read next), going back
// over streams that way past kQMZMaxWorkAgain,
// structure or values that run past their ends, strings holding control
// characters XML cannot carry, nesting deeper than 1,000, more than
// kQMZMaxParticles elements and groups, or more than kQMZMaxText of XML
// text (counted as the writer writes it). The destination then holds
// nothing usable.
//
// A decode, whatever the file, ends within time proportional to the file's
// size plus the text it gives, besides a few seconds at most: what it
// inflates and does not give counts against kQMZMaxHeld, it reads at most
// kQMZMaxParticles elements and groups, and going back over streams stops
// at kQMZMaxWorkAgain, which counts the compressed bytes and blocks gone
// over again as well as the bytes inflated again.
bool DecodeQMZFile(QMZFilter* filter, const wchar_t* sourcePath, const wchar_t* destinationPath);

// The most XML text a decode gives, its declaration included.
constexpr uint64_t kQMZMaxText = 256ull << 20;
// The most structure, group data, column windows and inflaters a decode holds.
constexpr uint64_t kQMZMaxHeld = 256ull << 20;
// The most elements and group occurrences a decode reads (an all group
// counts once for each of its items).
constexpr uint64_t kQMZMaxParticles = 256ull << 20;
// Value columns a decode inflates side by side; a document of more columns
// may have to inflate some of them again.
constexpr size_t kQMZMaxOpenStreams = 256;
// The most work a decode spends going back over streams, in units of about
// one inflated byte's time: each compressed byte taken and each byte
// inflated again is one, each block ended again and each inflater started
// again far more.
constexpr uint64_t kQMZMaxWorkAgain = 1ull << 30;

// The decode of an open source stream through a writer.
bool DecodeQMZStream(ICodecStream* source, IXmlTextWriter* writer, QMZFilter* filter);

// Encodes the XML text file at `sourcePath` against the filter's model into
// a compact file at `destinationPath`. Whatever it keeps, DecodeQMZFile
// reads whole. False when the document does not fit the model, nests deeper
// than the decoder reads, would decode to more than kQMZMaxText bytes of XML
// text, holds more than kQMZMaxHeld of structure or more than
// kQMZMaxParticles elements and groups (each counted as the decoder counts
// it), does not parse before its root element ends, or zlib fails; the first
// refusal message of the encoding is printed to standard output. A file of
// more than kQMZMaxOpenStreams value columns, or one whose structure and
// group data with the decoder's windows and inflaters could pass
// kQMZMaxHeld, is decoded once, its text discarded, before it is kept: one
// the decoder refuses (its columns read side by side cost more memory or
// going back over streams than the decoder allows, or it holds too much
// besides its structure) is deleted and the document refused, with
// "document refused: its decoder would not read it back" printed.
// A document refused while it is read (or when memory runs out then) leaves
// the destination untouched: a file of that name from before stays as it
// was. Once the destination is opened, and so truncated, a refusal or
// failure deletes it.
bool EncodeQMZFile(const wchar_t* sourcePath, QMZFilter* filter, const wchar_t* destinationPath);
