// The stream and text library of the EPUB engine: one include for all of it.
//
//   wide_string.h            CWideString, the library's string
//   text_convert.h           UTF-8 to UTF-16, text to integer and double
//   rw_lock.h                CRWLock, reader/writer lock with writer priority
//   qor_stream.h             IQorStream, result codes, open modes, access kinds
//   stream_factory.h         CreateStream and the parameter records
//   stream_utils.h           ReadStreamToBuffer, CopyStream
//   memory_stream.h          type 2, over a caller's buffer
//   dynamic_memory_stream.h  type 3, growable
//   file_stream.h            type 1, with file_registry.h behind it
//   stream_decorator.h       base of the decorators
//   deflate_stream.h         type 5
//   read_only_sub_stream.h   type 7
//   wrp_stream.h             type 6, over crypto/crypto_api.h
//   qmz_stream.h             type 4, over the compact binary XML codec
//   qmz_codec.h              compact binary XML codec (codec_file_stream.h,
//                            xml_text_writer.h, byte_coder.h, qmz_model.h,
//                            qmz_zlib_buffer.h behind it)
#pragma once

#include "deflate_stream.h"
#include "dynamic_memory_stream.h"
#include "file_registry.h"
#include "file_stream.h"
#include "memory_stream.h"
#include "qmz_codec.h"
#include "qmz_stream.h"
#include "qor_stream.h"
#include "read_only_sub_stream.h"
#include "rw_lock.h"
#include "stream_decorator.h"
#include "stream_factory.h"
#include "stream_utils.h"
#include "text_convert.h"
#include "wide_string.h"
#include "wrp_stream.h"
