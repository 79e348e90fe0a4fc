// The file headers of an open table: the data header (record 0) and the index headers (row 0 of
// the index file) as its descriptors hold them, and every transfer of them between the
// descriptors and the files. The byte layouts are in file/data_header.h and file/index_header.h.
#pragma once

#include <cstdint>

#include "isam/error_codes.h"
#include "isam/file/data_header.h"
#include "isam/file/index_header.h"

namespace isam {

struct Pager;
struct Table;
struct IndexDescriptor;

// The header a descriptor stands for: the data header with its dirty flag 0, index header i.
DataHeader DataHeaderOf(const Table& table);
IndexHeader IndexHeaderOf(const Table& table, int index);
// An index header's values into a descriptor (counts, root, duplicates, entries); its page size
// is the table's geometry.
void SetFromIndexHeader(IndexDescriptor* descriptor, const IndexHeader& header);

Code ReadDataHeader(Pager& state, Table& table, DataHeader* header);
// Writes the data header with the dirty byte 0 and clears headerModified.
Code WriteDataHeader(Pager& state, Table& table);
// The dirty byte alone.
Code WriteDirtyByte(Pager& state, Table& table, std::uint8_t value);
// At OpenTable, for each index in turn: reads the header of the index after those in the
// table's geometry into its descriptor and adds the index to the geometry with the key length
// its page size gives (10121 / 10120 for a page size that fits no key length).
Code ReadNextIndexHeader(Pager& state, Table& table);
Code WriteIndexHeader(Pager& state, Table& table, int index);

// Reads header i (0 = the data header) again, as another station left it, and takes it into
// descriptor i only when it passes the header check (header_check.h): 10172 otherwise, with the
// descriptor as it was. The record length and the page sizes of an open table never change.
Code RereadHeader(Pager& state, Table& table, int header);

}  // namespace isam
