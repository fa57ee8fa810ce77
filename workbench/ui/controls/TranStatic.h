// CTranStatic: a label drawn on its parent's background (the parent answers
// its colour request with a transparent mode and a null brush).
#pragma once

#include "Controls.h"

class CTranStatic : public CStatic {
 public:
  // Sets the text and has the parent repaint the background under the label,
  // so that the old text does not show through.
  void SetText(const wchar_t* text);
};
