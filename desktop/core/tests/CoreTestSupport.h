#pragma once
// Test helpers of the core routines: the scripted dialog seam, a scratch
// folder per test, and small dBASE fixture tables.

#include "DialogSeam.h"
#include "GeneralUtils.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"

#include <DbfTable.h>
#include <Scratch.h>

#include "../../testsupport/FixtureTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

// A fresh folder under PD_TEST_TMP (or /tmp) for one test.
inline QString MakeScratchFolder(const QString& name)
{
    return QString::fromStdString(pdtest::scratchFolder("core_" + name.toStdString()).string());
}

inline pd::DbfFieldDef C(const char* name, int width) { return FixtureField(name, pd::DbfFieldType::Character, width); }

inline pd::DbfFieldDef I(const char* name) { return FixtureField(name, pd::DbfFieldType::Integer, 0); }

inline void MakeTable(const QString& folder, const QString& name, const std::vector<pd::DbfFieldDef>& fields,
                      const std::vector<pd::DbfIndexDef>& tags, const std::vector<std::vector<std::string>>& rows)
{
    MakeFixtureTable(folder, name, fields, tags, rows);
}

inline int RowCount(const QString& folder, const QString& name)
{
    pd::DbfTable t;
    t.setDatabaseName(folder.toStdString());
    t.setTableName(name.toStdString());
    t.open();
    const int n = t.recordCount();
    t.close();
    return n;
}
