#include "post/bulletins.h"

#include <string>

#include "common/reporting.h"
#include "host/file.h"
#include "host/runtime.h"
#include "host/text_file.h"
#include "post/bulletin_lines.h"

namespace post {

namespace {

void AppendLines(const std::string& name, const BulletinLines& lines) {
  if (!host::FileExists(name)) return;
  host::TextWriter writer;
  host::CheckIo(host::TextWriter::Append(name, &writer), "APPEND " + name);
  for (const std::string& line : lines) host::CheckIo(writer.WriteLine(line), "WRITE " + name);
  host::CheckIo(writer.Close(), "CLOSE " + name);
}

}  // namespace

void AnnounceFile(const common::ConfigRecord& config, std::string_view fileName) {
  AppendLines(config.BulletinAscii(), PlainBulletinLines(fileName));
  AppendLines(config.BulletinAnsi(), AnsiBulletinLines(fileName));
  common::LogLine("VdPost Bulletin UpDate Has Been Completed");
}

}  // namespace post
