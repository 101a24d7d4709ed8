/*
 * Stores project rows as the list editors, choosers and elevation grid commit them, for the
 * example generator. AppendDescRows checks the new names for blanks and duplicates, numbers the
 * rows after the table's highest id and appends them. ChooseRow moves the DEFAULT mark to one row
 * and writes that row's settings. AddToAssociationLists adds an event id to each station's list.
 * Every helper opens its tables in ProjectFolder() and throws TCommitError at the first refusal,
 * so rows posted before the refusal stay written.
 */
#include "EditorCommits.h"

#include "Declare.h"
#include "GeneralUtils.h"
#include "ProjectSchema.h"
#include "ProjectUtils.h"

#include <DbfTable.h>

#include <QSet>

namespace example {

namespace {

// Callers rely on this never returning: the steps after a failed check are never reached.
[[noreturn]] void Fail(const QString& text)
{
    throw TCommitError(text.toStdString());
}

// Opens a project table (OpenTable shows its own message on failure).
void Open(pd::DbfTable& t, const QString& name, const QString& tag = QString())
{
    SetTableProperties(t, ProjectFolder(), name, tag);
    // OpenTable reports a failure only through the global TableOpenError, so the flag must be
    // tested straight after the call.
    OpenTable(t, TableOpenError);
    if (TableOpenError)
        Fail(QStringLiteral("cannot open %1").arg(name));
}

int MaxID(const QString& table, const QString& field, const QString& tag)
{
    pd::DbfTable t;
    // The highest id already in the field, read through the tag. New ids continue from it;
    // GetMaxTableIDValue signals a failed open through TableOpenError, too.
    const int n = GetMaxTableIDValue(field, t, ProjectFolder(), table, tag, pd::DbfTableType::DBase, false);
    if (TableOpenError)
        Fail(QStringLiteral("cannot open %1").arg(table));
    return n;
}

void CheckUniqueNames(const QStringList& names, const QString& table, const QString& field)
{
    // The comparison ignores case and surrounding blanks, and earlier names of the same batch
    // count as well as stored rows. Two new rows "MW-1" and "mw-1 " are refused, as is a blank
    // name.
    QSet<QString> seen;
    pd::DbfTable t;
    Open(t, table);
    for (t.first(); !t.eof(); t.next())
        seen.insert(FieldTextTrimmed(t, field).toUpper());
    for (const QString& n : names) {
        const QString name = n.trimmed();
        if (name.isEmpty())
            Fail(QStringLiteral("a blank name for %1").arg(table));
        if (seen.contains(name.toUpper()))
            Fail(QStringLiteral("%1 has already been entered into this list.").arg(name));
        seen.insert(name.toUpper());
    }
}

// Adds `listID` to the ASSOC_ID list of each item's row (tag ByID).
void AddToAssociationLists(const QString& table, const QStringList& itemIDs, const QString& listID)
{
    pd::DbfTable t;
    Open(t, table, QStringLiteral("ByID"));
    for (const QString& item : itemIDs) {
        // The row is found by ID_FLD through the ByID tag. A missing id, or a list
        // TryAddIDToAssociationList cannot extend, stops the commit; rows already updated stay
        // changed.
        if (!LocateField(t, QStringLiteral("ID_FLD"), item, true))
            Fail(QStringLiteral("ERROR - ID %1 not located in %2").arg(item, table));
        QString list = FieldTextTrimmed(t, QStringLiteral("ASSOC_ID"));
        if (!TryAddIDToAssociationList(listID, list, item))
            Fail(QStringLiteral("the association list of %1 in %2 is full").arg(item, table));
        t.edit();
        SetFieldText(t, QStringLiteral("ASSOC_ID"), list);
        t.post();
    }
    t.close();
}

QString NextID(int& counter)
{
    // Pre-increment: with a highest id of 7 the first new row gets 8, the next 9.
    return IntToIDString(++counter);
}

// A list editor's commit of appended rows: id, name, optional date, DEFAULT False.
QStringList AppendDescRows(const QString& table, const QString& idField, const QString& nameField,
                           const QString& dateField, const QString& idTag,
                           const std::vector<std::pair<QString, QString>>& rows)
{
    QStringList names;
    for (const auto& r : rows)
        names << r.first;
    // All names are checked before any row is appended, so a refused batch leaves the table
    // untouched.
    CheckUniqueNames(names, table, nameField);
    int counter = MaxID(table, idField, idTag);
    QStringList ids;
    pd::DbfTable t;
    Open(t, table);
    for (const auto& r : rows) {
        const QString id = NextID(counter);
        t.append();
        SetFieldText(t, idField, id);
        SetFieldText(t, nameField, r.first.trimmed());
        // A date is written only when the table has a date field and the row gives one.
        if (!dateField.isEmpty() && !r.second.isEmpty())
            SetFieldText(t, dateField, r.second);
        // Every new row starts without the DEFAULT mark.
        t.setBool("DEFAULT", false);
        t.post();
        ids << id;
    }
    t.close();
    return ids;
}

// A chooser picking one row: DEFAULT True on it alone, then its settings.
void ChooseRow(const QString& table, const QString& idField, const QString& id,
               const std::vector<std::pair<QString, QString>>& settings)
{
    pd::DbfTable t;
    Open(t, table);
    bool found = false;
    for (t.first(); !t.eof(); t.next()) {
        const bool mine = FieldTextTrimmed(t, idField) == id;
        // A row is rewritten when its DEFAULT must change, and the chosen row always is, so that
        // its settings are stored. Other rows are left unposted.
        if (t.getBool("DEFAULT") != mine || mine) {
            t.edit();
            t.setBool("DEFAULT", mine);
            if (mine)
                for (const auto& s : settings)
                    SetFieldText(t, s.first, s.second);
            t.post();
        }
        found = found || mine;
    }
    t.close();
    // The scan finishes first, so a missing id fails only after every other row has already lost
    // DEFAULT.
    if (!found)
        Fail(QStringLiteral("ERROR - ID %1 could not be located in %2").arg(id, table));
}

} // namespace

QStringList GWEventListCommitAppended(const std::vector<std::pair<QString, QString>>& events)
{
    const QStringList ids = AppendDescRows("RND_GWE.dbf", "RNG_ID", "RNG_DESC", "RNG_SDATE", "ByRngID", events);
    // Each new event gets its own RNG<id>.dbf. A failure here comes after the list rows are
    // posted.
    for (const QString& id : ids)
        if (!CreatePerIDTable("RNG", id))
            Fail(QStringLiteral("cannot create RNG%1.dbf").arg(id));
    return ids;
}

void GWEventChooserEditData(const QString& eventID, const QString& stnTemplateID)
{
    ChooseRow("RND_GWE.dbf", "RNG_ID", eventID, {{"TMPL_STN", stnTemplateID}});
}

void GWElevGridCommit(const QString& eventID, const std::vector<TCellValue>& elevations)
{
    pd::DbfTable t;
    Open(t, "RNG" + eventID + ".dbf");
    QStringList stations;
    for (const auto& v : elevations) {
        QString elev = v.Text;
        bool error = false;
        // CheckRealString rewrites the text in place into the form stored and sets error for text
        // that is not a real number.
        CheckRealString(elev, error);
        if (error)
            Fail(QStringLiteral("%1 is not a valid real number.").arg(v.Text.trimmed()));
        // A blank cell adds no row and leaves the station out of the association lists.
        if (elev.isEmpty())
            continue;
        t.append();
        SetFieldText(t, "STN_ID", v.RowID);
        SetFieldText(t, "GWE_ELEV", elev);
        SetFieldText(t, "UNIT_ID", v.UnitID);
        t.post();
        stations << v.RowID;
    }
    t.close();
    // The stations' lists are updated only after the rows are posted and the table closed, in the
    // order the rows were written.
    AddToAssociationLists(QStringLiteral("StnA_RNG.dbf"), stations, eventID);
}

void RegionChooserEditData(const QString& seriesID, const QString& chemTemplateID)
{
    ChooseRow("GRP_REG.dbf", "GRR_ID", seriesID, {{"TMPL_CHEM", chemTemplateID}});
}

} // namespace example
