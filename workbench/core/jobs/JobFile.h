// The job runner's job file: UTF-8 XML, root "Job", one line behind the
// declaration. Children in this order, each with one text:
//   Src, Dst, Tpl, TmpDir, AppDir   always
//   Cover, Server, Merge, WordInfo  when not empty (Server before Merge)
//   JobID                           when above 0
//   WndName                         when not empty
//   Key and KeyLen (units of Key)   when Key is not empty
//   KeyType                         when above 0
#pragma once

#include <cstdint>

#include "XmlWideString.h"

struct JobFileRecord {
  CXmlWideString path;  // where the job file is written
  CXmlWideString Src;
  CXmlWideString Dst;
  CXmlWideString Tpl;
  CXmlWideString TmpDir;
  CXmlWideString AppDir;
  CXmlWideString Cover;
  CXmlWideString Merge;
  CXmlWideString Server;
  CXmlWideString WordInfo;
  int32_t JobID = 0;
  CXmlWideString WndName;
  CXmlWideString Key;
  int32_t KeyType = 0;
};

// Builds and saves the job file at record.path. False only when the document
// cannot be built; a file that cannot be saved is not reported.
bool WriteJobFile(JobFileRecord record);
