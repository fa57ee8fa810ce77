// Whole-stream helpers.
#pragma once

#include <cstdint>

#include "qor_stream.h"

// Reads the whole of an open, readable stream into a new array (free it
// with delete[]; one spare zero byte follows the data). A stream that cannot
// tell its size but knows the most it can deliver (QorStreamKnownSize) is
// read into one array of that size; any other stream that cannot tell its
// size is first copied into a growable memory stream. Results: 0;
// the Rewind's failure (6001 for a closed stream); 8 when the size cannot be
// allocated; 6008 when a decorator ended on damaged input; 1 when the read
// fails; a failure of the copy. On failure *out is null and *size 0.
int ReadStreamToBuffer(IQorStream* stream, uint8_t** out, int64_t* size);

// Copies the source from its start into the destination from its start;
// the destination is not truncated, so a longer one keeps its tail. Both
// must be open. Results: 0; 5 null stream; 6001 not open; 6003 read-only
// destination; 6002 write-only source; 8 no buffer; 6004 a failed read or
// write; 6008 when the source ended on damaged input (the bytes before the
// damage were copied).
int CopyStream(IQorStream* destination, IQorStream* source);
