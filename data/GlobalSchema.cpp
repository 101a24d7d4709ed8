/*
 * Loads a line-based schema that declares tables with their DBF fields, derived entries and tags;
 * loads CSV data files; and checks CSV text against the declared character widths.
 * readGlobalSchema attaches each field, derived or tag line to the most recent table line, so a
 * table line must come before its members. readCsv takes the first non-comment line as the header
 * and keeps each data row's source line number, which CsvTable::where turns into a file:line
 * prefix. Every problem is reported by throwing std::runtime_error with the file and line.
 */
#include "GlobalSchema.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pd {
namespace {

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// Accepts only a string that stoi consumes entirely, so 12x is refused. Out-of-range or
// non-numeric text raises the same error through the caught exception.
int toInt(const std::string& s, const std::string& where)
{
    try {
        size_t used = 0;
        int v = std::stoi(s, &used);
        if (used == s.size())
            return v;
    } catch (const std::exception&) {
    }
    throw std::runtime_error(where + ": not a number: " + s);
}

// Splits on commas outside quotes. Inside quotes, commas are kept and a doubled quote becomes one
// literal quote, and a quote may open mid-field; for example, x,"a,""b""", gives x, then a,"b",
// then an empty last field.
std::vector<std::string> splitCsvLine(const std::string& line, const std::string& where)
{
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cur += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (quoted)
        throw std::runtime_error(where + ": unclosed quotation mark");
    // The last field is always pushed, so an empty line yields one empty field and a trailing
    // comma yields an empty final field.
    out.push_back(cur);
    return out;
}

} // namespace

std::vector<GlobalTableSchema> readGlobalSchema(const std::string& schemaFile)
{
    std::ifstream in(schemaFile);
    if (!in)
        throw std::runtime_error("cannot read " + schemaFile);
    std::vector<GlobalTableSchema> tables;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> w = words(line);
        // A first word beginning with # makes the whole line a comment, even after leading blanks.
        if (w.empty() || w[0][0] == '#')
            continue;
        std::string where = schemaFile + ":" + std::to_string(lineNo);
        // A table line needs exactly three words; with any other count it falls through and is
        // refused below.
        if (w[0] == "table" && w.size() == 3) {
            tables.push_back({w[1], w[2], {}, {}, {}});
            continue;
        }
        if (tables.empty())
            throw std::runtime_error(where + ": no table before this line");
        GlobalTableSchema& t = tables.back();
        if (w[0] == "field" && w.size() >= 3) {
            DbfFieldDef f;
            f.name = w[1];
            // The type must be one of the single letters C, N, D, L or I.
            if (w[2].size() != 1 || std::string("CNDLI").find(w[2][0]) == std::string::npos)
                throw std::runtime_error(where + ": unknown field type " + w[2]);
            f.type = static_cast<DbfFieldType>(w[2][0]);
            size_t k = 3;
            // C and N need a width, and N may add decimals when the next word is not required, so
            // "field AMT N 10 2 required" gives width 10, 2 decimals and required. Other types
            // take no width, so an extra number after them ends in "unexpected words".
            if (f.type == DbfFieldType::Character || f.type == DbfFieldType::Numeric) {
                if (w.size() <= k)
                    throw std::runtime_error(where + ": width missing");
                f.width = toInt(w[k++], where);
                if (f.type == DbfFieldType::Numeric && w.size() > k && w[k] != "required")
                    f.decimals = toInt(w[k++], where);
            }
            if (w.size() > k && w[k] == "required") {
                f.required = true;
                ++k;
            }
            if (w.size() != k)
                throw std::runtime_error(where + ": unexpected words");
            t.fields.push_back(f);
        } else if (w[0] == "derived" && w.size() == 3) {
            t.derived.emplace_back(w[1], w[2]);
        } else if (w[0] == "tag" && w.size() == 3) {
            t.tags.push_back({w[1], w[2]});
        } else {
            throw std::runtime_error(where + ": not understood");
        }
    }
    return tables;
}

CsvTable readCsv(const std::string& file)
{
    // Opened in binary, so line endings are handled only by the CR strip below.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file);
    CsvTable t;
    t.file = file;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines and lines starting with # are skipped both before and after the header, so a
        // data row whose first character is # is skipped as well.
        if (line.empty() || line[0] == '#')
            continue;
        std::string where = file + ":" + std::to_string(lineNo);
        std::vector<std::string> fields = splitCsvLine(line, where);
        // The first kept line becomes the header. Every later row must have the same field count,
        // and its source line is stored in lines at the same index it has in rows.
        if (t.header.empty()) {
            t.header = fields;
            continue;
        }
        if (fields.size() != t.header.size())
            throw std::runtime_error(where + ": " + std::to_string(fields.size()) + " fields, the header has " +
                                     std::to_string(t.header.size()));
        t.rows.push_back(fields);
        t.lines.push_back(lineNo);
    }
    if (t.header.empty())
        throw std::runtime_error(file + ": no header line");
    return t;
}

// lines.at throws std::out_of_range for a row index past the data.
std::string CsvTable::where(size_t row) const { return file + ":" + std::to_string(lines.at(row)); }

// Only character fields present in the CSV header are checked, and the first matching column is
// used. Lengths are counted in bytes, and the first value longer than the width throws with its
// source line, for example 6 characters against a width of 5.
void checkFieldWidths(const GlobalTableSchema& schema, const CsvTable& csv)
{
    for (const DbfFieldDef& f : schema.fields) {
        if (f.type != DbfFieldType::Character)
            continue;
        auto c = std::find(csv.header.begin(), csv.header.end(), f.name);
        if (c == csv.header.end())
            continue;
        const size_t col = size_t(c - csv.header.begin());
        for (size_t r = 0; r < csv.rows.size(); ++r) {
            const std::string& v = csv.rows[r][col];
            if (v.size() > size_t(f.width))
                throw std::runtime_error(csv.where(r) + ": " + f.name + " is " + std::to_string(v.size()) +
                                         " characters long, its field holds " + std::to_string(f.width));
        }
    }
}

} // namespace pd
