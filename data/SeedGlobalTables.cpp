// pd_seed_tables [--force] <data folder> <program folder>
// Writes the global tables described by <data folder>/schema.txt into the program folder.
// Without --force only the tables that are missing are written.
#include "GlobalSchema.h"
#include "ProjectUtils.h"

#include <CaseFile.h>
#include <DbfTable.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// The text is trimmed of surrounding white space before GetAlphaOrderString sees it, so " PCE" and
// "PCE" give the same key.
std::string alphaOrder(const std::string& text)
{
    return GetAlphaOrderString(QString::fromStdString(text).trimmed()).toStdString();
}

// Builds one table from its CSV source. Every schema field must be either a CSV column or a
// derived field, and text widths are checked before any file is made. Then each CSV row is
// appended and posted in file order. Values are matched to fields by column name, so the CSV
// column order need not follow the field order.
void writeTable(const pd::GlobalTableSchema& schema, const std::string& dataFolder,
                const std::string& programFolder)
{
    pd::CsvTable csv = pd::readCsv((fs::path(dataFolder) / schema.source).string());
    // Maps each header name to its column index; a header name given twice keeps its last index.
    std::map<std::string, size_t> column;
    for (size_t i = 0; i < csv.header.size(); ++i)
        column[csv.header[i]] = i;
    for (const pd::DbfFieldDef& f : schema.fields) {
        bool derived = std::any_of(schema.derived.begin(), schema.derived.end(),
                                   [&](const auto& d) { return d.first == f.name; });
        // This check runs before the scratch table is created, so a missing column leaves nothing
        // on disk.
        if (!derived && !column.count(f.name))
            throw std::runtime_error(schema.source + ": no column " + f.name);
    }
    pd::checkFieldWidths(schema, csv);

    // Written under a scratch name and renamed, so a failed run leaves no half table.
    const std::string scratch = schema.file + ".new";
    pd::DbfTable t;
    t.setDatabaseName(programFolder);
    t.setTableName(scratch);
    t.createTable(schema.fields, schema.tags);
    t.open();
    for (size_t r = 0; r < csv.rows.size(); ++r) {
        const std::vector<std::string>& row = csv.rows[r];
        try {
            t.append();
            for (const pd::DbfFieldDef& f : schema.fields) {
                auto c = column.find(f.name);
                // Fields with no CSV column of their name are left to the derived loop below. A
                // field that is both a column and derived is set twice, and the derived value
                // wins.
                if (c != column.end())
                    t.setString(f.name, row[c->second]);
            }
            // An empty source text gives an empty key, without calling alphaOrder.
            for (const auto& [field, from] : schema.derived) {
                // column.at throws std::out_of_range when the source column is absent. That is not
                // a DbfError, so this catch skips it and main's std::exception handler reports it.
                std::string source = row[column.at(from)];
                t.setString(field, source.empty() ? std::string() : alphaOrder(source));
            }
            t.post();
        } catch (const pd::DbfError& e) {
            // A number that does not fit its field: no table, and the line named.
            t.close();
            pd::dbfRemoveTableFiles((fs::path(programFolder) / scratch).string());
            throw std::runtime_error(csv.where(r) + ": " + e.what());
        }
    }
    t.close();
    // Any earlier table of the final name is removed only after every row was posted. A run that
    // fails before this point keeps the previous table.
    pd::dbfRemoveTableFiles((fs::path(programFolder) / schema.file).string());
    t.renameTable(schema.file);
}

} // namespace

int main(int argc, char** argv)
{
    // --force is recognised only as the first argument.
    bool force = argc > 1 && std::string(argv[1]) == "--force";
    int first = force ? 2 : 1;
    // Exactly two folders must follow the optional flag. Any other count prints the usage and
    // exits with code 2.
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: pd_seed_tables [--force] <data folder> <program folder>\n");
        return 2;
    }
    const std::string dataFolder = argv[first], programFolder = argv[first + 1];
    try {
        fs::create_directories(programFolder);
        // Tables are written in schema.txt order. The first failure stops the run: tables already
        // written stay, and later ones are not tried.
        for (const pd::GlobalTableSchema& schema : pd::readGlobalSchema((fs::path(dataFolder) / "schema.txt").string())) {
            // A table already present, whatever the case of its name, is skipped unless --force
            // was given.
            if (!force && pd::fileExistsNoCase((fs::path(programFolder) / schema.file).string()))
                continue;
            writeTable(schema, dataFolder, programFolder);
            std::printf("wrote %s\n", schema.file.c_str());
        }
    } catch (const std::exception& e) {
        // Every failure (schema syntax, missing column, overlong text, too-wide number) ends with
        // one message line and exit code 1.
        std::fprintf(stderr, "pd_seed_tables: %s\n", e.what());
        return 1;
    }
    return 0;
}
