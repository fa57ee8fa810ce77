// The interface language that the windows draw and word their texts in:
// the application's (read once at start), else the settings' (IsEnglishUi).
#pragma once

bool UiIsEnglish();
// Fixes the answer for tests: 1 English, 0 Chinese, -1 back to the above.
void TavikSetUiEnglish(int english);
