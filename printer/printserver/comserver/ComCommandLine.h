// The command words of a COM local server, each after "-" or "/" and
// compared without regard to case. Any other word (COM's own "-Embedding"
// among them) leaves the server to run.
#pragma once

namespace comserver {

enum class CommandWord { kRun, kRegServer, kUnregServer, kRegServerPerUser, kUnregServerPerUser };

// `arguments` is the command line after the program name.
CommandWord ParseCommandWord(const wchar_t* arguments);

}  // namespace comserver
