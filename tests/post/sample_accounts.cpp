// vdpost_sample_accounts TABLE ACCOUNTS: adds door user accounts to a VD user database for the
// sample board (the door itself keeps these accounts; the suite has no program that opens them).
// Each line of ACCOUNTS reads "LAST FIRST;file count;byte count;balance;amount charged".
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/real48.h"
#include "host/file.h"
#include "host/runtime.h"
#include "host/text_file.h"
#include "isam/engine.h"
#include "isam/keys.h"
#include "post/vd_tables.h"
#include "post/vd_user_record.h"

namespace {

// Writes the message and code as one line to standard error and returns the exit code 2, so that
// main can report and stop in one statement. Wrong usage returns 1 instead.
int Fail(const std::string& what, int code) {
  host::WriteStandardErrorLine(what + " " + std::to_string(code));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    host::WriteStandardErrorLine("usage: vdpost_sample_accounts TABLE ACCOUNTS");
    return 1;
  }
  const std::string table = argv[1];
  host::TextReader reader;
  if (int error = host::TextReader::Open(argv[2], &reader)) return Fail("cannot read accounts", error);
  isam::Engine engine;
  engine.InitIsam(0, isam::PageStackKeepFree(engine), 0);
  if (!engine.OpOk()) return Fail("engine", engine.OpError());
  const post::VdTableDefinition& definition = post::VdUserTableDefinition();
  // The table is created only when its .DAT is absent, so a later run adds to the accounts already
  // there. TABLE is therefore given without an extension.
  if (!host::FileExists(table + ".DAT")) {
    engine.CreateTable(table, definition.recordLength, definition.keyCount, definition.keys);
    if (!engine.OpOk()) return Fail("cannot create " + table, engine.OpError());
  }
  isam::TableHandle handle = nullptr;
  engine.OpenTable(handle, table, false, false, false, false);
  if (!engine.OpOk()) return Fail("cannot open " + table, engine.OpError());
  std::string line;
  do {
    reader.ReadLine(&line);
    // In a do loop, continue goes on to the AtEnd test, so a blank last line ends the loop
    // normally.
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ';');) fields.push_back(field);
    // "SMITH JOHN;10;100000;1.0;2.0" gives five fields. An empty field between semicolons counts,
    // but nothing after a final semicolon does, so "SMITH JOHN;10;100000;1.0;" gives four and is
    // refused.
    if (fields.size() != 5) return Fail("not an account line: " + line, 0);
    post::user::UserRecord record;
    record.SetUserName(fields[0]);
    record.SetFileCount(static_cast<std::uint16_t>(std::strtoul(fields[1].c_str(), nullptr, 10)));
    record.SetByteCount(static_cast<std::int32_t>(std::strtol(fields[2].c_str(), nullptr, 10)));
    // The record keeps both amounts as six-byte Real48 values, so they are encoded straight into
    // its bytes.
    common::EncodeReal48(std::strtod(fields[3].c_str(), nullptr), record.Balance().data());
    common::EncodeReal48(std::strtod(fields[4].c_str(), nullptr), record.AmountCharged().data());
    std::int32_t recordNumber = 0;
    engine.AddRecord(handle, recordNumber, record.bytes().data());
    if (!engine.OpOk()) return Fail("cannot add " + fields[0], engine.OpError());
    // The key needs the record number left by AddRecord, hence the order. It is packed from the
    // same LAST FIRST text as the record's name, so both agree.
    engine.AddKey(handle, post::user::kNameIndex, recordNumber,
                  isam::PackKey(fields[0], post::user::kKeyLength));
    if (!engine.OpOk()) return Fail("cannot add the key of " + fields[0], engine.OpError());
  } while (!reader.AtEnd());
  engine.CloseTable(handle);
  engine.ExitIsam();
  return 0;
}
