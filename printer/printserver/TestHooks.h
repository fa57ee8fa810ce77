// Test builds only: COM may start the server without the client's
// environment, so the settings that tests give their programs through the
// environment (stand-in folder, message-box answers) reach the server
// through a file beside it, "ZelPrintServer.testenv", one "NAME=value" per
// line, put into the environment at start. Shipping builds do nothing.
#pragma once

namespace printserver {

void ApplyTestSettings();

}  // namespace printserver
