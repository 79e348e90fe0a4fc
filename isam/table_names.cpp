/*
 * Derives the three file names from one table name by splitting it at semicolons and setting
 * extensions; the length check measures these finished names, not the caller's text.
 */
#include "isam/table_names.h"

namespace isam {

std::string WithExtension(std::string_view name, std::string_view extension) {
  std::string result(name);
  const auto dot = result.rfind('.');
  // A dot in a directory name is no extension: "C:\V.1\FILE" gives "C:\V.1\FILE.DAT", but
  // "FILE.OLD" gives "FILE.DAT".
  if (dot != std::string::npos && result.find_first_of("\\/", dot) == std::string::npos) {
    result.resize(dot + 1);
  } else {
    result.push_back('.');
  }
  result.append(extension);
  return result;
}

bool IsHostPath(std::string_view name) { return name.find('/') != std::string_view::npos; }

TableFileNames FileNamesOf(std::string_view tableName) {
  std::string name;
  name.reserve(tableName.size());
  for (char c : tableName) {
    if (c != ' ') name.push_back(c);
  }
  std::string dataName = name;
  std::string indexName = name;
  const auto semicolon = name.find(';');
  if (semicolon != std::string::npos) {
    dataName = name.substr(0, semicolon);
    indexName = name.substr(semicolon + 1);
    const auto second = indexName.find(';');
    // Text from a second semicolon on is dropped, so "A;B;C" acts as "A;B".
    if (second != std::string::npos) indexName.resize(second);
  }
  // The DIA name follows the data part: "A;B" gives A.DAT, B.IX and A.DIA.
  return TableFileNames{WithExtension(dataName, kDataExtension),
                        WithExtension(indexName, kIndexExtension),
                        WithExtension(dataName, kDiaExtension)};
}

bool TableNameFits(std::string_view tableName) {
  const TableFileNames names = FileNamesOf(tableName);
  for (const std::string* name : {&names.data, &names.index, &names.dia}) {
    // Judged per file: a host path for the data does not excuse a long DOS index name.
    if (!IsHostPath(*name) && name->size() > kMaxFileNameLength) return false;
  }
  return true;
}

std::string TableNameTooLong(std::string_view tableName) {
  return "the DOS name " + std::string(tableName) + " gives file names longer than " +
         std::to_string(kMaxFileNameLength) + " characters";
}

}  // namespace isam
