#pragma once
// Small dBASE fixture tables for the desktop tests.

#include <DbfTable.h>

#include <QString>

#include <string>
#include <vector>

inline pd::DbfFieldDef FixtureField(const char* name, pd::DbfFieldType type, int width = 0)
{
    pd::DbfFieldDef f;
    f.name = name;
    f.type = type;
    f.width = width;
    return f;
}

// Creates folder/name with the fields and tags and the rows (texts in field order).
inline void MakeFixtureTable(const QString& folder, const QString& name, const std::vector<pd::DbfFieldDef>& fields,
                             const std::vector<pd::DbfIndexDef>& tags,
                             const std::vector<std::vector<std::string>>& rows)
{
    pd::DbfTable t;
    t.setDatabaseName(folder.toStdString());
    t.setTableName(name.toStdString());
    t.createTable(fields, tags);
    t.open();
    for (const auto& row : rows) {
        t.append();
        for (size_t i = 0; i < row.size() && i < fields.size(); ++i)
            t.setString(fields[i].name, row[i]);
        t.post();
    }
    t.close();
}
