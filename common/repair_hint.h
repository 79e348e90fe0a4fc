// The line a program adds on standard error, after its own message, when the engine's code says
// that a table is dirty or damaged: which table, and the command that repairs it, with the
// table's host path so that it can be pasted into a shell as it is:
//   vdload: the file database C:\WC30\VD\FILEDAT is damaged (10010); repair it with: vdisam
//   rebuild /srv/bbs/WC30/VD/FILEDAT
// The programs' own messages stay as they are.
#pragma once

#include <string>
#include <string_view>

#include "isam/engine.h"

namespace common {

// Whether the code means a table that a rebuild repairs: dirty (10010, which also stands for an
// index file that would not open), a header or page that cannot be right (10060, 10120, 10121,
// 10170, 10171, 10172), a file shorter than its header says (10070), a change log that could
// not be replayed (10180).
bool MeansDamagedTable(isam::Code code);

// What a program calls one of its tables in the line: "the file database".
struct TableForRepair {
  std::string program;  // "vdload"
  std::string what;     // "the file database"
  std::string name;     // the table's name as the configuration gives it
};

// The line for that code, or an empty text when the code does not mean a damaged table.
std::string RepairHint(const TableForRepair& table, isam::Code code);
// The same line for a fault found otherwise (a check of the table's files): why it is damaged
// stands in the brackets.
std::string RepairLine(const TableForRepair& table, std::string_view why);

// The tables a program has open, so that a failure met on a handle can name its table.
void RememberTableForRepair(isam::TableHandle handle, TableForRepair table);
// RepairHint of the table behind the handle; empty for a handle not remembered.
std::string RepairHintFor(isam::TableHandle handle, isam::Code code);

// A name as one shell word: as it is when it holds only safe characters, else in single quotes.
std::string ShellWord(std::string_view text);

}  // namespace common
