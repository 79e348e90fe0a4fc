// Text files as the DOS programs wrote them: CR LF out; CR LF, CR or LF in; a Ctrl-Z ends the
// file when read; appending starts at the first Ctrl-Z within the last 128 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/file.h"
#include "host/io_error.h"

namespace host {

class TextReader {
 public:
  // Longer lines are cut here (far above the 255 characters any reader keeps).
  static constexpr std::size_t kMaxLineLength = 64 * 1024;

  static IoError Open(std::string_view name, TextReader* out);
  // Reads the next line without its end. At the end of the file yields an empty line.
  IoError ReadLine(std::string* line);
  // True once nothing but the end of the file (or a Ctrl-Z) is left. A failed read is not the
  // end: it is kept and returned by the next ReadLine (and by Close).
  bool AtEnd();
  IoError Close();
  bool IsOpen() const { return file_.IsOpen(); }
  // The open file itself, whatever its name names by now.
  FileIdentity Identity() const { return file_.Identity(); }

 private:
  DosError Fill();
  File file_;
  std::vector<char> buffer_;
  std::size_t bufferPosition_ = 0;
  std::uint64_t filePosition_ = 0;
  bool endSeen_ = false;
  DosError readError_ = DosError::kOk;
};

class TextWriter {
 public:
  // Creates the file, replacing an existing one.
  static IoError Create(std::string_view name, TextWriter* out);
  // Opens for appending (the Ctrl-Z rule); creates the file when it does not exist.
  static IoError Append(std::string_view name, TextWriter* out);
  IoError Write(std::string_view text);
  IoError WriteLine(std::string_view text);
  // Puts what was written so far into the file, so that a run that ends before Close leaves it.
  IoError Flush();
  // Flush, then the file forced to the disk (fdatasync).
  IoError ForceToDisk();
  IoError Close();
  bool IsOpen() const { return file_.IsOpen(); }

 private:
  File file_;
  std::uint64_t position_ = 0;
  std::string pending_;
};

// Whether text follows the Ctrl-Z that ends a text file: a byte after the first Ctrl-Z that is
// neither another Ctrl-Z nor a line end or blank (an editor's padding). Readers never see it.
IoError TextAfterEnd(std::string_view name, bool* follows);

}  // namespace host
