// IBatchCvtCfgDlg: the batch-settings dialog object that the outside library
// "TavikUI.dll" creates for the workbench's settings menu and frees again.
//
// It is a dialog of the same class library as TavikUI's template managers,
// so its modal run sits in the same slot: 83. The workbench calls no other
// slot; slots 0-82 are declared reserved so that the modal run keeps its
// place. Member calls use the default member convention (__thiscall on
// i686). The object belongs to TavikUI: made by CreateBatchCvtCfgDLG and
// given back with ReleaseBatchCvtCfgDLG.
//
// The input masks cross the boundary as a plain C array: a pointer to wide
// texts ("*.doc", "*.pdf", ...) ended by a null pointer. The array and its
// texts belong to the workbench and stay valid until ReleaseBatchCvtCfgDLG
// has returned; TavikUI copies what it keeps beyond that.
#pragma once

#include <cstdint>

#include "OutsideCall.h"

class IBatchCvtCfgDlg {
 public:
#define TAVIK_BATCH_DLG_RESERVED(n) virtual int32_t Reserved##n() = 0;  // not called by the workbench
  TAVIK_BATCH_DLG_RESERVED(00) TAVIK_BATCH_DLG_RESERVED(01) TAVIK_BATCH_DLG_RESERVED(02)
  TAVIK_BATCH_DLG_RESERVED(03) TAVIK_BATCH_DLG_RESERVED(04) TAVIK_BATCH_DLG_RESERVED(05)
  TAVIK_BATCH_DLG_RESERVED(06) TAVIK_BATCH_DLG_RESERVED(07) TAVIK_BATCH_DLG_RESERVED(08)
  TAVIK_BATCH_DLG_RESERVED(09) TAVIK_BATCH_DLG_RESERVED(10) TAVIK_BATCH_DLG_RESERVED(11)
  TAVIK_BATCH_DLG_RESERVED(12) TAVIK_BATCH_DLG_RESERVED(13) TAVIK_BATCH_DLG_RESERVED(14)
  TAVIK_BATCH_DLG_RESERVED(15) TAVIK_BATCH_DLG_RESERVED(16) TAVIK_BATCH_DLG_RESERVED(17)
  TAVIK_BATCH_DLG_RESERVED(18) TAVIK_BATCH_DLG_RESERVED(19) TAVIK_BATCH_DLG_RESERVED(20)
  TAVIK_BATCH_DLG_RESERVED(21) TAVIK_BATCH_DLG_RESERVED(22) TAVIK_BATCH_DLG_RESERVED(23)
  TAVIK_BATCH_DLG_RESERVED(24) TAVIK_BATCH_DLG_RESERVED(25) TAVIK_BATCH_DLG_RESERVED(26)
  TAVIK_BATCH_DLG_RESERVED(27) TAVIK_BATCH_DLG_RESERVED(28) TAVIK_BATCH_DLG_RESERVED(29)
  TAVIK_BATCH_DLG_RESERVED(30) TAVIK_BATCH_DLG_RESERVED(31) TAVIK_BATCH_DLG_RESERVED(32)
  TAVIK_BATCH_DLG_RESERVED(33) TAVIK_BATCH_DLG_RESERVED(34) TAVIK_BATCH_DLG_RESERVED(35)
  TAVIK_BATCH_DLG_RESERVED(36) TAVIK_BATCH_DLG_RESERVED(37) TAVIK_BATCH_DLG_RESERVED(38)
  TAVIK_BATCH_DLG_RESERVED(39) TAVIK_BATCH_DLG_RESERVED(40) TAVIK_BATCH_DLG_RESERVED(41)
  TAVIK_BATCH_DLG_RESERVED(42) TAVIK_BATCH_DLG_RESERVED(43) TAVIK_BATCH_DLG_RESERVED(44)
  TAVIK_BATCH_DLG_RESERVED(45) TAVIK_BATCH_DLG_RESERVED(46) TAVIK_BATCH_DLG_RESERVED(47)
  TAVIK_BATCH_DLG_RESERVED(48) TAVIK_BATCH_DLG_RESERVED(49) TAVIK_BATCH_DLG_RESERVED(50)
  TAVIK_BATCH_DLG_RESERVED(51) TAVIK_BATCH_DLG_RESERVED(52) TAVIK_BATCH_DLG_RESERVED(53)
  TAVIK_BATCH_DLG_RESERVED(54) TAVIK_BATCH_DLG_RESERVED(55) TAVIK_BATCH_DLG_RESERVED(56)
  TAVIK_BATCH_DLG_RESERVED(57) TAVIK_BATCH_DLG_RESERVED(58) TAVIK_BATCH_DLG_RESERVED(59)
  TAVIK_BATCH_DLG_RESERVED(60) TAVIK_BATCH_DLG_RESERVED(61) TAVIK_BATCH_DLG_RESERVED(62)
  TAVIK_BATCH_DLG_RESERVED(63) TAVIK_BATCH_DLG_RESERVED(64) TAVIK_BATCH_DLG_RESERVED(65)
  TAVIK_BATCH_DLG_RESERVED(66) TAVIK_BATCH_DLG_RESERVED(67) TAVIK_BATCH_DLG_RESERVED(68)
  TAVIK_BATCH_DLG_RESERVED(69) TAVIK_BATCH_DLG_RESERVED(70) TAVIK_BATCH_DLG_RESERVED(71)
  TAVIK_BATCH_DLG_RESERVED(72) TAVIK_BATCH_DLG_RESERVED(73) TAVIK_BATCH_DLG_RESERVED(74)
  TAVIK_BATCH_DLG_RESERVED(75) TAVIK_BATCH_DLG_RESERVED(76) TAVIK_BATCH_DLG_RESERVED(77)
  TAVIK_BATCH_DLG_RESERVED(78) TAVIK_BATCH_DLG_RESERVED(79) TAVIK_BATCH_DLG_RESERVED(80)
  TAVIK_BATCH_DLG_RESERVED(81) TAVIK_BATCH_DLG_RESERVED(82)
#undef TAVIK_BATCH_DLG_RESERVED
  // Runs the dialog modally; the workbench does not read the result.
  virtual int32_t DoModal() = 0;  // slot 83

 protected:
  ~IBatchCvtCfgDlg() = default;  // not a slot: released with ReleaseBatchCvtCfgDLG
};

// Exports of "TavikUI.dll", looked up by name. masks: the null-ended array
// described above; packaged: the options' BatchToLumx; watch: the check
// state of the batch page's watch box.
extern "C" {
typedef IBatchCvtCfgDlg*(OUTSIDE_CALL* PFN_CreateBatchCvtCfgDLG)(const wchar_t* const* masks, int32_t packaged,
                                                                 int32_t watch);
// Frees the object made by CreateBatchCvtCfgDLG; null is ignored.
typedef void(OUTSIDE_CALL* PFN_ReleaseBatchCvtCfgDLG)(IBatchCvtCfgDlg* dialog);
}
