// The contract suite's hook for the fake system: each file becomes an
// entry of the fake's directory, with the answers the real systems give
// for its kind.
#include <gtest/gtest.h>

#include "platform/systems/fake/fake_platform.h"
#include "tests/contract/contract.h"

void fake::Misuse(const char* what) { ADD_FAILURE() << what; }

namespace contract {

void StartSystem() { fake::ResetFake(); }

std::string MakeDirectory(const std::vector<File>& files) {
  fake::ResetFake();
  for (const File& file : files) {
    fake::Entry entry;
    entry.name = file.name;
    entry.size = file.size;
    entry.stamp = fake::Stamp(file.written.year, file.written.month, file.written.day, file.written.hour,
                              file.written.minute, file.written.second);
    auto refuse = [&entry](int status) { entry.openStatus = entry.removeStatus = status; };
    switch (file.kind) {
      case Kind::kFile: break;
      case Kind::kReadOnly: entry.attribute |= kAttrReadOnly; refuse(kErrorAccessDenied); break;
      case Kind::kDirectory: entry.attribute = kAttrDirectory; entry.size = 0; refuse(kErrorAccessDenied); break;
      case Kind::kInUse: refuse(kErrorSharingViolation); break;
      case Kind::kOwnOutput: refuse(kKeptMayBeOwnOutput); break;
      case Kind::kOnReadOnlyMedium: entry.removeStatus = kErrorWriteProtected; break;
      case Kind::kOnFailingMedium: entry.removeStatus = kErrorReadFault; break;
    }
    fake::Fake().entries.push_back(entry);
  }
  return "";
}

void RemoveDirectory() { fake::ResetFake(); }

}  // namespace contract
