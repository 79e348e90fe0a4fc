#include "isam/table_names.h"

namespace isam {

std::string WithExtension(std::string_view name, std::string_view extension) {
  std::string result(name);
  const auto dot = result.rfind('.');
  if (dot != std::string::npos && result.find_first_of("\\/", dot) == std::string::npos) {
    result.resize(dot + 1);
  } else {
    result.push_back('.');
  }
  result.append(extension);
  if (result.size() > kMaxFileNameLength) result.resize(kMaxFileNameLength);
  return result;
}

TableFileNames FileNamesOf(std::string_view tableName) {
  if (tableName.size() > kMaxTableNameLength) tableName = tableName.substr(0, kMaxTableNameLength);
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
    if (second != std::string::npos) indexName.resize(second);
  }
  return TableFileNames{WithExtension(dataName, kDataExtension),
                        WithExtension(indexName, kIndexExtension),
                        WithExtension(dataName, kDiaExtension)};
}

}  // namespace isam
