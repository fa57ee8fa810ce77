// main() of every test program: GoogleTest's, run in folders of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include "test_support.h"

int main(int argc, char** argv) {
  // Test programs run side by side in one Wine prefix. Each gets a temporary
  // folder of its own (so %TEMP%\Tavik is never shared) and a private profile
  // root: the product's test builds and the stand-ins take their data folders
  // and machine keys from TAVIK_PROFILE_ROOT (see ProfileRoot.h of the
  // workbench core). Child processes inherit both.
  testsupport::TempDir own;
  std::wstring temp = own / L"Temp\\", profile = own / L"Profile";
  CreateDirectoryW(temp.c_str(), nullptr);
  SetEnvironmentVariableW(L"TMP", temp.c_str());
  SetEnvironmentVariableW(L"TEMP", temp.c_str());
  SetEnvironmentVariableW(L"TAVIK_PROFILE_ROOT", profile.c_str());
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
