#include "ImportForm4.h"

#include "GeneralUtils.h"
#include "NumberFormat.h"
#include "ProjectUtils.h"

#include <algorithm>

namespace {

// A property chemical's value: a number between -1e30 and 1e30, kept as typed.
bool CheckPropertyValue(QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    double x = 0;
    return TryStrToFloat(t, x) && x >= -1e30 && x <= 1e30;
}

// The columns of the review table (TableCol 2 or more), in file order.
std::vector<int> ReviewColumnNumbers(const TImportWizardState& state)
{
    std::vector<int> cols;
    for (int n = 1; n <= MaxImportColumns; ++n)
        if (state.ImportColumns[size_t(n)].TableCol >= 2)
            cols.push_back(n);
    return cols;
}

int MatchStation(const QString& name, const QStringList& names)
{
    const QString t = name.trimmed();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(t, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QStringList AssignImportTableCols(TImportWizardState& state, bool& multipleStations)
{
    multipleStations = false;
    QStringList descs;
    QString stnDesc;
    int next = 2;
    for (int n = 1; n <= MaxImportColumns; ++n) {
        TImportColumnSpec& c = state.ImportColumns[size_t(n)];
        c.TableCol = 0;
        if (n > state.ImportFieldCount)
            continue;
        if (c.ColType == ImportColStations) {
            if (n != state.StationColumn)
                multipleStations = true;
            c.TableCol = 1;
            stnDesc = c.ColDesc;
        } else if (c.ColType == ImportColCoords || c.ColType == ImportColChem) {
            c.TableCol = next++;
            descs << c.ColDesc;
        }
    }
    descs.prepend(stnDesc);
    return descs;
}

void ImportProjectStations(QStringList& names, std::vector<QString>& ids)
{
    names.clear();
    ids.clear();
    pd::DbfTable t;
    SetTableProperties(t, ProjectFolder(), "STATIONS.dbf", "ByStnAN");
    bool err = false;
    OpenTable(t, err);
    if (!err) {
        for (t.first(); !t.eof(); t.next()) {
            names << FieldTextTrimmed(t, "STN_NAME");
            ids.push_back(FieldTextTrimmed(t, "STN_ID"));
        }
        t.close();
    }
    if (names.isEmpty()) {
        names << "None";
        ids.push_back("00000");
    }
}

bool CheckImportValue(const TImportColumnSpec& col, QString& text)
{
    bool error = false;
    if (col.ColType == ImportColCoords) {
        CheckRealString(text, error);
    } else if (col.ColType == ImportColChem) {
        if (IsChemicalAProperty(col.ItemID.trimmed()))
            return CheckPropertyValue(text);
        CheckConcString(true, text, error);
    }
    return !error;
}

QString CheckImportReviewRowLimit(const TImportTable& table)
{
    if (table.RowCount <= MaxImportReviewRows)
        return {};
    return QStringLiteral("The import table can hold at most %1 rows; the file gives %2 rows from the start row.")
        .arg(MaxImportReviewRows)
        .arg(table.RowCount);
}

void CreateAndFillReviewTable(const TImportWizardState& state, pd::DbfTable& review)
{
    const std::vector<int> cols = ReviewColumnNumbers(state);
    review.close();
    review.setDatabaseName(ProjectFolder().toStdString());
    review.setTableName("TEMPTABL.dbf");
    review.setIndexName({});
    review.setCachedUpdates(false);
    if (review.exists())
        review.deleteTable();
    std::vector<pd::DbfFieldDef> fields = {{"STN_ID", pd::DbfFieldType::Character, 5, 0, false},
                                           {"STN_NAME", pd::DbfFieldType::Character, 30, 0, false}};
    for (int n : cols)
        fields.push_back({ImportFieldName(state.ImportColumns[size_t(n)].TableCol).toStdString(),
                          pd::DbfFieldType::Character, 15, 0, false});
    review.createTable(fields);
    const TImportTable table = DefineImportTable(state);
    const int rows = std::min(table.RowCount, MaxImportReviewRows);
    review.setCachedUpdates(true);
    review.open();
    for (int r = 1; r <= rows; ++r) {
        const QStringList f = ImportRowFields(state, table, r);
        const auto field = [&f](int n) { return n >= 1 && n <= f.size() ? f[n - 1] : QString(); };
        review.append();
        SetFieldText(review, "STN_ID", "00000");
        SetFieldText(review, "STN_NAME", field(state.StationColumn).left(30));
        for (int n : cols) {
            const TImportColumnSpec& c = state.ImportColumns[size_t(n)];
            QString v = field(n);
            if (!CheckImportValue(c, v))
                v.clear();
            SetFieldText(review, ImportFieldName(c.TableCol), v.left(15));
        }
        review.post();
    }
    review.applyUpdates();
    review.close();
    review.setCachedUpdates(false);
}

void MarkNewStations(pd::DbfTable& review, const QStringList& names, const std::vector<QString>& ids,
                     std::vector<bool>& isNew)
{
    isNew.assign(size_t(MaxImportReviewRows) + 1, false);
    int row = 0;
    for (review.first(); !review.eof() && row < MaxImportReviewRows; review.next()) {
        ++row;
        const int i = MatchStation(FieldText(review, "STN_NAME"), names);
        const QString id = i >= 0 && size_t(i) < ids.size() ? ids[size_t(i)] : QStringLiteral("00000");
        isNew[size_t(row)] = i < 0;
        if (FieldTextTrimmed(review, "STN_ID") != id) {
            review.edit();
            SetFieldText(review, "STN_ID", id);
            review.post();
        }
    }
}

QString CheckReviewRow(const TImportWizardState& state, pd::DbfTable& review, const QStringList& names,
                       const std::vector<QString>& ids, bool& isNew)
{
    for (int n : ReviewColumnNumbers(state)) {
        const TImportColumnSpec& c = state.ImportColumns[size_t(n)];
        const QString field = ImportFieldName(c.TableCol);
        QString v = FieldText(review, field);
        if (!CheckImportValue(c, v)) {
            const QString what = c.ColType == ImportColCoords ? "coordinate" : "concentration";
            return QStringLiteral("COLUMN %1:   %2 is not a valid %3 value.").arg(n).arg(v.trimmed(), what);
        }
        SetFieldText(review, field, v);
    }
    const int i = MatchStation(FieldText(review, "STN_NAME"), names);
    isNew = i < 0;
    SetFieldText(review, "STN_ID", i >= 0 && size_t(i) < ids.size() ? ids[size_t(i)] : QStringLiteral("00000"));
    return {};
}

TImportFlags SetDataImportFlags(const TImportWizardState& state, pd::DbfTable& review)
{
    TImportFlags f;
    for (int n : ReviewColumnNumbers(state)) {
        const int t = state.ImportColumns[size_t(n)].ColType;
        f.Coordinates = f.Coordinates || t == ImportColCoords;
        f.Concentrations = f.Concentrations || t == ImportColChem;
    }
    bool unmatched = false, known = false;
    for (review.first(); !review.eof(); review.next()) {
        const QString id = FieldTextTrimmed(review, "STN_ID");
        const bool nil = id.isEmpty() || id == QLatin1String("00000");
        unmatched = unmatched || (nil && !FieldTextTrimmed(review, "STN_NAME").isEmpty());
        known = known || !nil;
    }
    if (state.NewStationOption == 2)
        f.NewStations = unmatched;
    else if (!known)
        f.Coordinates = f.Concentrations = false;
    return f;
}
