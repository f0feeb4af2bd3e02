// The contract suite's one link to a system: each system's test build
// supplies these hooks (NAME_hook.cpp beside this file), which make the
// files of a case; the cases themselves (contract_test.cpp) reach the
// system only through platform.h, so the same cases run on every system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace contract {

enum class Kind {
  kFile,               // a plain file the user may read, write and delete
  kReadOnly,           // a file marked read-only (the attribute, the write bit)
  kDirectory,          // a subdirectory
  kInUse,              // a file another process holds (an exclusive lock, a sharing mode)
  kOwnOutput,          // a file that is this process's own standard input, output or error
  kOnReadOnlyMedium,   // a file on a medium mounted read-only
  kOnFailingMedium,    // a file whose medium fails when the file is deleted
};

// The local date and time of a file's last write.
struct When {
  int year, month, day, hour, minute, second;
};

struct File {
  std::string name;
  Kind kind = Kind::kFile;
  std::uint64_t size = 0;  // bytes (a directory: ignored)
  When written{2020, 6, 15, 13, 45, 31};
};

// Called once, before the first case: starts the system as its process
// entry would (minus the run), so that its operations can be called.
void StartSystem();
// Makes a fresh directory that holds exactly files and makes it the
// directory the operations work in, as a run's start directory. Gives "",
// or why this system cannot make one of these files here (the case is then
// skipped with that reason).
std::string MakeDirectory(const std::vector<File>& files);
// Undoes MakeDirectory.
void RemoveDirectory();

}  // namespace contract
