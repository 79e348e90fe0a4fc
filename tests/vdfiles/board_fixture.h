// A board for vdfiles to work on, built in a temporary directory that stands for drive C: the
// sample's VD.CFG and MAKEWILD.DAT in C:\VDLOAD (the door's directory), the board's file database
// C:\WC30\FILES\ALLFILES and the door's catalogue C:\WC30\VD\FILEDAT, filled through the engine
// with the records and keys that VDPOST and VDLOAD store. Also what a test checks afterwards: a
// table that passes the engine's check and whose indexes hold exactly the keys of its records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace vdfiles_testing {

struct BoardEntry {
  std::string name;
  std::uint16_t area = 1;
  std::int32_t size = 0;
  std::string description;
  std::uint16_t date = 40000;
  std::string uploader = "VANDREL";
  std::vector<std::string> keywords;
  std::size_t extendedLength = 0;  // bytes of extended part (continuation records beyond 0)
};

struct CatalogueEntry {
  std::string name;
  std::uint16_t area = 1;
  std::int32_t size = 0;
  std::string description;
  std::uint16_t date = 40000;
};

// Entries in area 1 unless said otherwise; the rest as above.
BoardEntry OnBoard(std::string name, std::int32_t size, std::string description = "",
                   std::uint16_t area = 1);
CatalogueEntry InCatalogue(std::string name, std::int32_t size, std::string description = "",
                           std::uint16_t area = 1);

class BoardFixture {
 public:
  BoardFixture();

  const std::string& Root() const { return dir_.path(); }
  std::string Door() const { return dir_.path() + "/VDLOAD"; }
  std::string BoardTable() const { return dir_.path() + "/WC30/FILES/ALLFILES"; }
  std::string CatalogueTable() const { return dir_.path() + "/WC30/VD/FILEDAT"; }

  // Adds the entries with their keys (the catalogue's keywords chosen from the description).
  void AddBoard(const std::vector<BoardEntry>& entries);
  void AddCatalogue(const std::vector<CatalogueEntry>& entries);
  // A file of that size in the directory (a host path under the root, created as needed).
  void PutFile(const std::string& relativePath, std::size_t size) const;

  // vdfiles run in the door's directory with drive C: mapped to the root.
  testing_support::ProgramRun Vdfiles(const std::vector<std::string>& arguments) const;

 private:
  testing_support::TempDir dir_;
};

// Why the table is not sound (the engine's check, or an index entry that its records do not
// give, or a key of a record that its index lacks); empty when it is.
std::string TableFault(const std::string& table);

// The live records of a table as (record number, logical record) in record order: a board entry
// with its extended part, read back through its continuation records.
std::vector<std::pair<std::int32_t, std::string>> LiveEntries(const std::string& table);

}  // namespace vdfiles_testing
