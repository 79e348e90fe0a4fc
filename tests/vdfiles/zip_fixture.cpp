/*
 * Builds a ZIP file on disk from name and byte pairs, one regular file per member, through a
 * single libarchive writer.
 */
#include "tests/vdfiles/zip_fixture.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

namespace vdfiles_testing {

void WriteZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& members) {
  archive* writer = archive_write_new();
  // A failed ASSERT only returns from this void function; the calling test runs on.
  ASSERT_NE(writer, nullptr);
  ASSERT_EQ(archive_write_set_format_zip(writer), ARCHIVE_OK);
  ASSERT_EQ(archive_write_open_filename(writer, path.c_str()), ARCHIVE_OK);
  for (const auto& [name, bytes] : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    // A fixed time keeps the stored time independent of when the test runs.
    archive_entry_set_mtime(entry, 800000000, 0);
    EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK);
    EXPECT_EQ(archive_write_data(writer, bytes.data(), bytes.size()),
              static_cast<la_ssize_t>(bytes.size()));
    archive_entry_free(entry);
  }
  // Closing writes the ZIP's central directory, so its result is checked before the writer is
  // freed.
  EXPECT_EQ(archive_write_close(writer), ARCHIVE_OK);
  archive_write_free(writer);
}

}  // namespace vdfiles_testing
