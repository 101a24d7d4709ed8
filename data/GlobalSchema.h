#pragma once
// The layouts of the global tables as data/schema.txt gives them, and their CSV sources.

#include <DbfTable.h>

#include <string>
#include <vector>

namespace pd {

struct GlobalTableSchema {
    std::string file;    // e.g. "CHEMbase.dbf"
    std::string source;  // e.g. "CHEMbase.csv"
    std::vector<DbfFieldDef> fields;
    std::vector<DbfIndexDef> tags;
    // Fields filled with the natural sort key of another field: (field, from).
    std::vector<std::pair<std::string, std::string>> derived;
};

// Reads schema.txt; throws std::runtime_error naming the line on a fault.
std::vector<GlobalTableSchema> readGlobalSchema(const std::string& schemaFile);

// A CSV source: the header's column names and the rows. Lines starting with '#' are
// comments; fields may be quoted with '"' (a doubled quote inside stands for one).
struct CsvTable {
    std::string file;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;  // the line number of each row in the file
    // "<file>:<line>" of a row, for messages.
    std::string where(size_t row) const;
};
CsvTable readCsv(const std::string& file);

// Throws std::runtime_error naming the file and line of the first row with a
// text longer than its C field (the table would keep it cut).
void checkFieldWidths(const GlobalTableSchema& schema, const CsvTable& csv);

} // namespace pd
