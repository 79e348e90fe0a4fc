// Whether a data or index header can describe the files of its table. The engine takes header
// values from three places that another program, another node or a crashed run may have left
// damaged: the files at OpenTable, a change log's header images when it is replayed, and the
// files again when another station's change notice makes it re-read a header. All three go
// through these checks, so a damaged value always ends as an engine code (10172), never as a
// count that overflows or a position outside the files.
#pragma once

#include "isam/error_codes.h"
#include "isam/file/data_header.h"
#include "isam/file/index_header.h"

namespace isam {

struct Pager;
struct Table;

// A data header for the table: the record length (at least 21) and the key count of the table as
// it is open (at OpenTable: as just read), counts not negative, and every record in use inside the
// data file.
Code CheckDataHeader(Pager& state, Table& table, const DataHeader& header);

// Index header i for the table: the page size the table's index file is laid out with, counts not
// negative, the root among the pages in use, and every page in use inside the index file.
Code CheckIndexHeader(Pager& state, Table& table, int index, const IndexHeader& header);

}  // namespace isam
