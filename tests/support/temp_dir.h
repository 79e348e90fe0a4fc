// A fresh temporary directory for one test, removed with everything in it afterwards; the test
// may also make it the working directory for as long as it lives.
#pragma once

#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  // Writes bytes to a file under the directory (creating folders on the way); returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

  // Makes this directory the working directory until the TempDir goes away.
  void Enter();

 private:
  std::string path_;
  std::string previousDirectory_;
};

}  // namespace testing_support
