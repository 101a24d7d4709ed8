/*
 * Builds and shows a scoresheet of fixed items: for each item it searches the chosen monitoring
 * events' result tables for a chemical's lowest or highest concentration, compares that value with
 * a fixed limit or a background value, and writes the concentration, pass flag and score into the
 * scoresheet table. The window gathers the search settings into Criteria. The Scoresheet tab, the
 * Summary tab, window activation and Export all compute lazily, guarded by SheetComputed and
 * SummaryComputed, which every input change clears. Class and grand totals are summed from the
 * table's SCORE and CLASS_ID fields, and the sheet can be exported as tab-separated text. One
 * window at a time is tracked through the EPAscoresheetForm global and ScoresheetFormIsOpen, and
 * the user may edit only PASS, which adjusts the total through the grid's before-post hook.
 */
#include "EPAscoresheetForm.h"

#include "ChartUtils.h"
#include "CheckOnLeaving.h"
#include "Commands.h"
#include "DataModules.h"
#include "DbfGrid.h"
#include "Declare.h"
#include "FileDialogs.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "NumberFormat.h"
#include "ProjectUtils.h"
#include "ReadTXT.h"
#include "StringGrid.h"
#include "TrendUtils.h"
#include "TrendsCvsTForm.h"
#include "TwoListChooser.h"
#include "Units.h"
#include "WaitCursor.h"
#include "TextRoom.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

// Points at the open window; EPAscoresheetFormOpen sets it and FormClose clears it only while it
// still refers to the closing window.
TEPAscoresheetForm* EPAscoresheetForm = nullptr;

namespace {

// Marker ID tested with IsNoID: pushed for listed events that cannot be located, and stored in
// ParamChemID and ParamUnitID when no chemical is chosen.
const QString kNoID = QStringLiteral("00000");
// Unit ID that ToMgL converts into, and the unit in which most items are searched, so their limits
// and the background values are compared in the same unit.
const QString kMgL = QStringLiteral("00010");
// Default concentration text of a TFound, and the text written for the combined item when neither
// chemical of that item was found.
const QString kNotMeasured = QStringLiteral("not measured");

// The trimmed unit is compared first, so a value already in kMgL skips the lookup; otherwise the
// factor comes from the global concentration-unit tables, e.g. a factor of 1000 turns 0.002 into
// 2.
double ToMgL(double value, const QString& fromUnitID)
{
    if (fromUnitID.trimmed() == kMgL)
        return value;
    return value * GetUnitConversionFactor(ConcUnitID, ConcUnitBase, ConcUnitConv, ConcUnitCount, fromUnitID, kMgL);
}

// A found value of one item's chemical.
struct TFound {
    // Text written to the CONC column; it keeps kNotMeasured unless the search returned something
    // else.
    QString Conc = kNotMeasured;
    // True once the search result is anything other than "not measured"; the item can fail even
    // when this is true.
    bool Measured = false;
    // The ok flag from GetTargetConcValue; a measured but unparsable value never passes.
    bool Readable = false;
    // Number after non-detect handling; it is -1e31 when the text could not be read, so always
    // test Readable first.
    double Value = 0;
};

// Maps the global chemical ID to this project's ID, and a chemical absent from the project yields
// the default "not measured" result. Otherwise it searches the Criteria events and station
// template with non-detects always included, then reads the winning text with the chosen
// non-detect option.
TFound FindValue(const TScoresheetCriteria& c, const QString& gChemID, const QString& unitID, const QString& target)
{
    TFound f;
    const QString chem = GetProjectChemIDFromGlobalID(gChemID);
    if (IsNoID(chem))
        return f;
    const TScoreSearchResult r =
        SearchForChemTargetConcentration(chem, unitID, target, true, c.EventIDs, c.EventDescs, c.StnTemplateID);
    // The comparison is trimmed and upper-cased, so any capitalisation of "not measured" counts as
    // no value.
    if (r.Conc.trimmed().toUpper() == QLatin1String("NOT MEASURED"))
        return f;
    f.Measured = true;
    f.Conc = r.Conc;
    f.Value = GetTargetConcValue(r.Conc, c.NDOption, f.Readable);
    return f;
}

// Direction of the strict comparison against an item's limit.
enum class TCmp { Below, Above };

// Looks the chemical up with FindValue and writes the result into the item's row with an empty
// comment. The concentration text is written whether or not the item passes, so failing rows still
// show what was found.
void ScoreItem(const TScoresheetCriteria& c, pd::DbfTable& table, const QString& itemID, const QString& gChemID,
               const QString& unitID, const QString& target, TCmp cmp, double limit)
{
    const TFound f = FindValue(c, gChemID, unitID, target);
    // Both comparisons are strict: with Below and a limit of 0.5, a value of 0.5 fails and 0.4
    // passes; an unmeasured or unreadable value always fails.
    const bool passed = f.Measured && f.Readable && (cmp == TCmp::Below ? f.Value < limit : f.Value > limit);
    SetScoreSheetDatabase(table, itemID, f.Conc, QString(), passed);
}

// Accepts only whole numbers within ±1e9 after trimming: "3.0" gives 3, while "3.5" and "abc"
// return false. On failure value is left as it was, which callers rely on when they pre-set it to
// 0.
bool ReadInt(const QString& text, int& value)
{
    double v = 0;
    if (!TryStrToFloat(text.trimmed(), v) || v != std::floor(v) || std::fabs(v) > 1e9)
        return false;
    value = int(v);
    return true;
}

} // namespace

// ============================================================== values and searches

double GetTargetConcValue(const QString& text, int ndOption, bool& ok)
{
    // A leading '<' marks a non-detect whose number is a detection limit, and ndOption turns it
    // into zero, half the limit or the limit. For example "<0.4" with NDHalfMDL gives 0.2; any
    // other text is parsed as it stands.
    const QString t = text.trimmed();
    double v = 0;
    if (t.startsWith(QLatin1Char('<'))) {
        ok = TryStrToFloat(t.mid(1).trimmed(), v);
        if (ok)
            return ndOption == NDZero ? 0.0 : ndOption == NDHalfMDL ? 0.5 * v : v;
    } else {
        ok = TryStrToFloat(t, v);
        if (ok)
            return v;
    }
    // Reached only after a failed parse, with ok already false; the -1e31 result is far below any
    // real concentration, so callers must check ok rather than use it.
    ShowMessage(QStringLiteral("ERROR: Concentration of \"") + text +
                QStringLiteral("\" is not a valid value: EPAscoresheetForm.GetTargetConcValue."));
    return -1e31;
}

TScoreSearchResult SearchForChemTargetConcentration(const QString& chemID, const QString& unitID,
                                                    const QString& target, bool includeND,
                                                    const std::vector<QString>& eventIDs,
                                                    const std::vector<QString>& eventDescs,
                                                    const QString& stnTemplateID)
{
    // Opens each chosen event's RNC<id>.dbf on its chemical index, limits it to rows of chemID and
    // evaluates either every row or one located row per station of the template. It keeps the
    // lowest value for CMIN and the highest otherwise, and returns that value's text, station name
    // and event description.
    TScoreSearchResult r;
    if (IsNoID(chemID))
        return r;
    // The test ignores case and spaces, and any target other than CMIN searches for the maximum.
    const bool lowest = target.trimmed().toUpper() == QLatin1String("CMIN");
    const bool property = IsChemicalAProperty(chemID);
    double best = -1e31;
    // Evaluates the row the table cursor is on; returning early skips that row only, and the
    // search continues.
    auto evaluate = [&](const pd::DbfTable& t, const QString& eventDesc) {
        const QString concText = FieldText(t, QStringLiteral("CONC"));
        double v = 0;
        // ConvertConcString throws EConvertError on unreadable text, and such a row is reported
        // and skipped instead of ending the search.
        try {
            v = ConvertConcString(concText, FieldText(t, QStringLiteral("UNIT_ID")), unitID);
        } catch (const EConvertError&) {
            ShowMessage(QStringLiteral("ERROR - \"") + concText.trimmed() +
                        QStringLiteral("\" is not a valid concentration: EPAscoresheet.CheckForTargetConcentration"));
            return;
        }
        if (IsNotMeasuredConc(v))
            return; // no value in this row
        // Non-detects are recognised by the '<' in the formatted text and compared by their
        // detection-limit number, not by the non-detect option: for CMAX, "<0.5" beats "0.3".
        const QString text = ConcValueText(v, property);
        const bool nd = text.startsWith(QLatin1Char('<'));
        if (nd && !includeND)
            return;
        double value = 0;
        if (!TryStrToFloat(nd ? text.mid(1) : text, value)) {
            ShowMessage(QStringLiteral("ERROR - \"") + text +
                        QStringLiteral("\" is not a valid concentration: EPAscoresheet.CheckForTargetConcentration"));
            return;
        }
        // The first accepted value is always taken, which lets a CMIN search start from the very
        // low sentinel. Because later comparisons are strict, ties keep the earliest row found.
        const bool unset = best < -1e30;
        if (unset || (lowest ? value < best : value > best)) {
            best = value;
            r.Conc = text;
            r.Station = GetStationNameFromID(FieldTextTrimmed(t, QStringLiteral("STN_ID")));
            r.Event = eventDesc;
        }
    };
    const bool withTemplate = !IsNoID(stnTemplateID);
    // The shorter of the two lists bounds the loop, so eventDescs[i] stays in range even if the
    // lists differ in length.
    const size_t n = std::min(eventIDs.size(), eventDescs.size());
    for (size_t i = 0; i < n; ++i) {
        const QString id = eventIDs[i].trimmed();
        // Skips the marker IDs that CreateEventIDlist stores for events it could not find.
        if (IsNoID(id))
            continue;
        pd::DbfTable ev;
        SetTableProperties(ev, ProjectFolder(), QStringLiteral("RNC") + id + QStringLiteral(".dbf"),
                           QStringLiteral("ByChemID"));
        OpenTable(ev, TableOpenError);
        // An event table that will not open aborts the whole command; the TableCloser objects
        // close any opened table on every exit path, including this throw.
        if (TableOpenError)
            throw SilentAbort();
        TableCloser closeEv{ev};
        // The range keeps only the chemical's rows on the ByChemID index, so the loops below never
        // see other chemicals.
        ev.setRange({ToTableText(chemID.trimmed())}, {ToTableText(chemID.trimmed())});
        if (withTemplate) {
            pd::DbfTable tms;
            SetTableProperties(tms, ProjectFolder(),
                               QStringLiteral("TMS") + stnTemplateID.trimmed() + QStringLiteral(".dbf"),
                               QStringLiteral("ByStnID"));
            OpenTable(tms, TableOpenError);
            if (TableOpenError)
                throw SilentAbort();
            TableCloser closeTms{tms};
            // Each template station leads to at most one evaluate call, on the row LocateField
            // lands on for that STN_ID, while without a template every row in the range is
            // evaluated.
            for (tms.first(); !tms.eof(); tms.next())
                if (LocateField(ev, QStringLiteral("STN_ID"), FieldTextTrimmed(tms, QStringLiteral("STN_ID")), true))
                    evaluate(ev, eventDescs[i]);
        } else {
            for (ev.first(); !ev.eof(); ev.next())
                evaluate(ev, eventDescs[i]);
        }
    }
    return r;
}

void CreateEventIDlist(const QListWidget* list, std::vector<QString>& ids, std::vector<QString>& descs)
{
    ids.clear();
    descs.clear();
    pd::DbfTable table;
    SetTableProperties(table, ProjectFolder(), QStringLiteral("RND_CHEM.dbf"), QStringLiteral("ByRncSD"));
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        throw SilentAbort();
    TableCloser closer{table};
    const int count = std::min(list->count(), MaxScoreEvents);
    for (int i = 0; i < count; ++i) {
        if (LocateListedEvent(table, list->item(i), QStringLiteral("EPAscoresheet.CreateEventIDlist"))) {
            ids.push_back(FieldTextTrimmed(table, QStringLiteral("RNC_ID")));
            descs.push_back(FieldTextTrimmed(table, QStringLiteral("RNC_DESC")));
        } else {
            ids.push_back(kNoID);
            descs.push_back(QStringLiteral("undefined"));
        }
    }
}

void SpecifyBackgroundConcentrations(TScoresheetCriteria& c)
{
    // These global IDs line up by index with Criteria.Backgrounds, with the window's kBckNames
    // labels and with the item pairs in CalcEvidenceScores, so the order must change in all of
    // them together.
    static const std::array<QString, 3> gids = {QStringLiteral("00051"), QStringLiteral("00086"),
                                                QStringLiteral("00052")};
    // Source 2 uses typed values: blank text leaves a background unspecified, and text that cannot
    // be read also shows GetTargetConcValue's error. A readable value goes through the non-detect
    // option and ToMgL, e.g. "<10" with NDHalfMDL in kMgL gives 5.
    if (c.BckSource == 2) {
        for (TScoreBackground& b : c.Backgrounds) {
            b.Specified = false;
            if (b.Text.trimmed().isEmpty())
                continue;
            bool ok = false;
            const double v = GetTargetConcValue(b.Text, c.NDOption, ok);
            if (!ok)
                continue; // unreadable: no background
            b.Specified = true;
            b.Value = ToMgL(v, b.UnitID);
        }
        return;
    }
    // Any other source reads the regional series, and the texts are cleared first, so stale typed
    // values cannot survive a switch of source.
    for (TScoreBackground& b : c.Backgrounds) {
        b.Specified = false;
        b.Text.clear();
    }
    // With no series chosen, all three backgrounds stay unspecified.
    if (IsNoID(c.RegSeriesID))
        return;
    pd::DbfTable grr;
    SetTableProperties(grr, ProjectFolder(), QStringLiteral("GRR") + c.RegSeriesID.trimmed() + QStringLiteral(".dbf"),
                       QStringLiteral("ByChemID"));
    OpenTable(grr, TableOpenError);
    if (TableOpenError)
        throw SilentAbort();
    TableCloser closer{grr};
    for (size_t i = 0; i < gids.size(); ++i) {
        TScoreBackground& b = c.Backgrounds[i];
        const QString chem = GetProjectChemIDFromGlobalID(gids[i]);
        // A chemical missing from the project or from the series leaves that background
        // unspecified with empty text.
        if (IsNoID(chem) || !LocateField(grr, QStringLiteral("CHEM_ID"), chem.trimmed(), true))
            continue;
        b.Text = FieldTextTrimmed(grr, QStringLiteral("CONC"));
        b.UnitID = FieldTextTrimmed(grr, QStringLiteral("UNIT_ID"));
        if (b.Text.isEmpty())
            continue;
        bool ok = false;
        const double v = GetTargetConcValue(b.Text, c.NDOption, ok);
        if (!ok)
            continue;
        b.Specified = true;
        b.Value = ToMgL(v, b.UnitID);
    }
}

// ============================================================== the sheet

bool SetScoreSheetDatabase(pd::DbfTable& table, const QString& itemID, const QString& conc, const QString& comment,
                           bool passed)
{
    // Finds the row by ITEM_ID; a missing item shows an error and returns false with the table
    // untouched. PASS text and PASS_BOOL are written together, which CheckPassPost relies on when
    // the user edits PASS later. SCORE copies MAX_SCORE on a pass and is "0" otherwise.
    if (!LocateField(table, QStringLiteral("ITEM_ID"), itemID, true)) {
        ShowMessage(QStringLiteral("ERROR - Item ID ") + itemID +
                    QStringLiteral(" not found: EPAscoresheetForm.SetScoreSheetDatabase."));
        return false;
    }
    table.edit();
    SetFieldText(table, QStringLiteral("CONC"), conc);
    SetFieldText(table, QStringLiteral("COMMENT"), comment.trimmed());
    SetFieldText(table, QStringLiteral("PASS"), passed ? QStringLiteral("yes") : QStringLiteral("no"));
    table.setBool("PASS_BOOL", passed);
    SetFieldText(table, QStringLiteral("SCORE"),
                 passed ? FieldTextTrimmed(table, QStringLiteral("MAX_SCORE")) : QStringLiteral("0"));
    table.post();
    return true;
}

void CalcRedoxIndicatorScores(const TScoresheetCriteria& c, pd::DbfTable& t)
{
    // Each call is item ID, global chemical ID, search unit, target, direction and limit. Items
    // 00001 and 00002 read the same chemical's minimum with opposite tests, e.g. a minimum of 0.3
    // passes the first and fails the second. Items 00008 to 00010 search in units other than kMgL,
    // and their limits are compared in those units.
    const QString mn = QStringLiteral("CMIN"), mx = QStringLiteral("CMAX");
    ScoreItem(c, t, QStringLiteral("00001"), QStringLiteral("00039"), kMgL, mn, TCmp::Below, 0.5);
    ScoreItem(c, t, QStringLiteral("00002"), QStringLiteral("00039"), kMgL, mn, TCmp::Above, 5);
    ScoreItem(c, t, QStringLiteral("00003"), QStringLiteral("00040"), kMgL, mn, TCmp::Below, 1);
    ScoreItem(c, t, QStringLiteral("00004"), QStringLiteral("00045"), kMgL, mx, TCmp::Above, 1);
    ScoreItem(c, t, QStringLiteral("00005"), QStringLiteral("00048"), kMgL, mn, TCmp::Below, 20);
    ScoreItem(c, t, QStringLiteral("00006"), QStringLiteral("00049"), kMgL, mx, TCmp::Above, 1);
    ScoreItem(c, t, QStringLiteral("00007"), QStringLiteral("00050"), kMgL, mx, TCmp::Above, 0.5);
    ScoreItem(c, t, QStringLiteral("00008"), QStringLiteral("00079"), QStringLiteral("00050"), mn, TCmp::Below, 50);
    ScoreItem(c, t, QStringLiteral("00009"), QStringLiteral("00079"), QStringLiteral("00050"), mn, TCmp::Below, 100);
    ScoreItem(c, t, QStringLiteral("00010"), QStringLiteral("00077"), QStringLiteral("00043"), mx, TCmp::Above, 1);
}

void CalcEnvironmentalScores(const TScoresheetCriteria& c, pd::DbfTable& t)
{
    // Items 00011 and 00012 test the same minimum from both sides, so a minimum of 7 fails both, 4
    // passes only 00011 and 10 passes only 00012.
    const QString mn = QStringLiteral("CMIN");
    ScoreItem(c, t, QStringLiteral("00011"), QStringLiteral("00078"), QStringLiteral("00053"), mn, TCmp::Below, 5);
    ScoreItem(c, t, QStringLiteral("00012"), QStringLiteral("00078"), QStringLiteral("00053"), mn, TCmp::Above, 9);
    ScoreItem(c, t, QStringLiteral("00013"), QStringLiteral("00080"), QStringLiteral("00051"), QStringLiteral("CMAX"),
              TCmp::Above, 20);
}

void CalcSubstrateScores(const TScoresheetCriteria& c, pd::DbfTable& t)
{
    // Item 00014 uses the first chemical's maximum and falls back to the second only when the
    // first was not measured at all; the comment records which one supplied the value. A measured
    // but unreadable first value is kept and fails.
    const QString mx = QStringLiteral("CMAX");
    TFound f = FindValue(c, QStringLiteral("00034"), kMgL, mx);
    QString comment;
    if (f.Measured) {
        comment = QStringLiteral("TOC concentration");
    } else {
        f = FindValue(c, QStringLiteral("00035"), kMgL, mx);
        if (f.Measured)
            comment = QStringLiteral("DOC concentration");
    }
    SetScoreSheetDatabase(t, QStringLiteral("00014"), f.Conc, comment, f.Measured && f.Readable && f.Value > 20);
    ScoreItem(c, t, QStringLiteral("00015"), QStringLiteral("00036"), kMgL, mx, TCmp::Above, 0.1);
    ScoreItem(c, t, QStringLiteral("00016"), QStringLiteral("00008"), kMgL, mx, TCmp::Above, 0.1);
}

void CalcEvidenceScores(TScoresheetCriteria& c, pd::DbfTable& t)
{
    const QString mx = QStringLiteral("CMAX");
    for (TScoreBackground& b : c.Backgrounds)
        b.Specified = false;
    SpecifyBackgroundConcentrations(c);
    static const std::array<std::pair<const char*, const char*>, 3> items = {
        {{"00017", "00051"}, {"00018", "00086"}, {"00019", "00052"}}};
    for (size_t i = 0; i < items.size(); ++i) {
        const TScoreBackground& b = c.Backgrounds[i];
        // Searched in kMgL so that it compares directly with b.Value, which
        // SpecifyBackgroundConcentrations already converted with ToMgL.
        const TFound f = FindValue(c, QString::fromLatin1(items[i].second), kMgL, mx);
        // Without a background the item fails with an explanatory comment, even when a
        // concentration was found.
        if (b.Specified)
            SetScoreSheetDatabase(t, QString::fromLatin1(items[i].first), f.Conc,
                                  QStringLiteral("Background = ") + FloatToText4(b.Value) + QStringLiteral(" mg/L"),
                                  f.Measured && f.Readable && f.Value > 2 * b.Value);
        else
            SetScoreSheetDatabase(t, QString::fromLatin1(items[i].first), f.Conc,
                                  QStringLiteral("Background not specified"), false);
    }
    // Ethane and ethene.
    const TFound ethane = FindValue(c, QStringLiteral("00025"), kMgL, mx);
    const TFound ethene = FindValue(c, QStringLiteral("00019"), kMgL, mx);
    QString conc, comment;
    // readable starts true and is cleared when neither chemical was measured, which makes both
    // items fail; if only one was measured, the sum is that one value.
    bool readable = true;
    double sum = 0;
    if (!ethane.Measured && !ethene.Measured) {
        conc = kNotMeasured;
        comment = QStringLiteral("Ethane/Ethene not measured");
        readable = false;
    } else if (!ethane.Measured) {
        conc = ethene.Conc;
        comment = QStringLiteral("Ethane not measured");
        readable = ethene.Readable;
        sum = ethene.Value;
    } else if (!ethene.Measured) {
        conc = ethane.Conc;
        comment = QStringLiteral("Ethene not measured");
        readable = ethane.Readable;
        sum = ethane.Value;
    } else {
        conc = ethane.Conc + QStringLiteral(" + ") + ethene.Conc;
        readable = ethane.Readable && ethene.Readable;
        sum = ethane.Value + ethene.Value;
    }
    SetScoreSheetDatabase(t, QStringLiteral("00020"), conc, comment, readable && sum > 0.01);
    SetScoreSheetDatabase(t, QStringLiteral("00021"), conc, comment, readable && sum > 0.1);
}

void ResetScoresheetTable(pd::DbfTable& table)
{
    for (table.first(); !table.eof(); table.next()) {
        table.edit();
        SetFieldText(table, QStringLiteral("CONC"), QString());
        SetFieldText(table, QStringLiteral("PASS"), QStringLiteral("no"));
        table.setBool("PASS_BOOL", false);
        SetFieldText(table, QStringLiteral("SCORE"), QStringLiteral("0"));
        SetFieldText(table, QStringLiteral("COMMENT"), QString());
        table.post();
    }
    table.applyUpdates();
    table.first();
}

void ComputeScoresheet(TScoresheetCriteria& c, pd::DbfTable& table, const std::function<void(int)>& progress)
{
    try {
        progress(2);
        CalcRedoxIndicatorScores(c, table);
        progress(3);
        CalcEnvironmentalScores(c, table);
        progress(4);
        CalcSubstrateScores(c, table);
        progress(5);
        CalcEvidenceScores(c, table);
    } catch (...) {
        table.cancelUpdates();
        throw;
    }
    table.applyUpdates();
    table.first();
}

void CalculateScoreSummary(pd::DbfTable& table, std::array<int, ScoreClassCount + 1>& classTotals, int& total)
{
    classTotals.fill(0);
    total = 0;
    for (table.first(); !table.eof(); table.next()) {
        int score = 0, cls = 0;
        if (!ReadInt(FieldText(table, QStringLiteral("SCORE")), score) ||
            !ReadInt(FieldText(table, QStringLiteral("CLASS_ID")), cls)) {
            ShowMessage(QStringLiteral("ERROR - Invalid score value: EPAscoresheetForm.CalculateScoreSummary"));
            continue;
        }
        total += score;
        if (cls >= 1 && cls <= ScoreClassCount)
            classTotals[size_t(cls)] += score;
    }
    table.first();
}

bool CreateTextFileFromScoreSheet(pd::DbfTable& table, const QString& fileName)
{
    TTextWriter F;
    QString line;
    for (const char* title :
         {"Class", "Parameter", "Target", "Concentration", "Units", "Criteria", "Pass", "Score", "Comment"})
        line += QString::fromLatin1(title) + QLatin1Char('\t');
    F.WriteLine(line);
    for (table.first(); !table.eof(); table.next()) {
        line.clear();
        for (const char* field :
             {"CLASS", "CHEMICAL", "PARAMETER", "CONC", "UNIT_NAME", "CRITERIA", "PASS", "SCORE", "COMMENT"})
            line += FieldTextTrimmed(table, QString::fromLatin1(field)) + QLatin1Char('\t');
        F.WriteLine(line);
    }
    // The cursor is rewound before saving, so it ends at the first row whether or not the save
    // succeeds.
    table.first();
    if (!F.SaveToFile(fileName)) {
        ShowMessage(QStringLiteral("The file ") + fileName + QStringLiteral(" could not be written."));
        return false;
    }
    return true;
}

TPassPost CheckPassPost(pd::DbfTable& table, int& scoreChange)
{
    scoreChange = 0;
    const QString pass = FieldTextTrimmed(table, QStringLiteral("PASS")).toUpper();
    if (pass != QLatin1String("YES") && pass != QLatin1String("NO"))
        return TPassPost::NotYesNo;
    const bool yes = pass == QLatin1String("YES");
    int cls = 0;
    // An unreadable CLASS_ID leaves cls at 0, which is handled as a locked class.
    ReadInt(FieldText(table, QStringLiteral("CLASS_ID")), cls);
    if (cls < ScoreClassCount) {
        if (yes != table.getBool("PASS_BOOL"))
            return TPassPost::Locked;
        SetFieldText(table, QStringLiteral("PASS"), yes ? QStringLiteral("yes") : QStringLiteral("no"));
        return TPassPost::Accepted;
    }
    // Classes at or above ScoreClassCount may be toggled: SCORE becomes MAX_SCORE or "0", and
    // scoreChange is the difference. For example, with MAX_SCORE 2 and SCORE 0, answering yes
    // gives +2. An unreadable MAX_SCORE text is still written, but it counts as 0 in the change.
    int oldScore = 0, newScore = 0;
    ReadInt(FieldText(table, QStringLiteral("SCORE")), oldScore);
    const QString maxText = FieldTextTrimmed(table, QStringLiteral("MAX_SCORE"));
    if (yes)
        ReadInt(maxText, newScore);
    SetFieldText(table, QStringLiteral("PASS"), yes ? QStringLiteral("yes") : QStringLiteral("no"));
    table.setBool("PASS_BOOL", yes);
    SetFieldText(table, QStringLiteral("SCORE"), yes ? maxText : QStringLiteral("0"));
    scoreChange = newScore - oldScore;
    return TPassPost::Accepted;
}

// ============================================================== window

namespace {

// Labels of the three background group boxes, in the index order of Criteria.Backgrounds.
const std::array<const char*, 3> kBckNames = {"Carbon Dioxide", "Alkalinity", "Chloride"};

// The unit tables are 1-based, so combo row 0 maps to ConcUnitID[1]; rows outside the filled unit
// range give an empty ID.
QString ConcUnitIDAt(int index)
{
    return index >= 0 && index < std::min(ConcUnitCount, MaxUnits) ? ConcUnitID[size_t(index + 1)] : QString();
}

// Read-only box that shows a search result.
QLineEdit* ResultBox(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

} // namespace

// All table access goes through table_, which is the project data module's scoresheet table when
// that module exists, and otherwise the window's own table.
TEPAscoresheetForm::TEPAscoresheetForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EPAscoresheetForm"));
    setWindowTitle(QStringLiteral("EPA Scoresheet"));
    table_ = ProjBaseDM ? &ProjBaseDM->EPAscoresheetTable : &ownTable_;
    BuildControls();
}

// FormClose is guarded by closed_, so running it both from the frame's close signal and here does
// its work once.
TEPAscoresheetForm::~TEPAscoresheetForm()
{
    FormClose();
}

// Detaches the grid and its hooks before the shared table is re-pointed at the global sheet with
// no index, so the next window starts from a known table state.
void TEPAscoresheetForm::FormClose()
{
    if (closed_)
        return; // the next window may have the table already
    closed_ = true;
    // The table component goes back to the program folder's sheet, closed.
    DBGrid->SetTable(nullptr);
    DBGrid->BeforePost = nullptr;
    DBGrid->BeforeInsert = nullptr;
    DBGrid->BeforeDelete = nullptr;
    DBGrid->AfterPost = nullptr;
    SetTableProperties(*table_, GlobalFolder(), QStringLiteral("EPAscore.dbf"), QString());
    // The global is cleared only while it still names this window, so a newer window is not cut
    // off.
    if (EPAscoresheetForm == this) {
        EPAscoresheetForm = nullptr;
        ScoresheetFormIsOpen = false;
    }
}

void TEPAscoresheetForm::BuildControls()
{
    // Builds the total and progress panel, the three tabs, the window menu, and the handlers that
    // route user actions through RunAtCommandBoundary.
    auto* top = new QVBoxLayout(this);
    auto* panel = new QHBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("Total Score:"), this));
    TotalScoreEdit = new QLineEdit(this);
    TotalScoreEdit->setObjectName(QStringLiteral("TotalScoreEdit"));
    TotalScoreEdit->setReadOnly(true);
    TotalScoreEdit->setMaximumWidth(80);
    panel->addWidget(TotalScoreEdit);
    panel->addSpacing(30);
    ProgressLabel = new QLabel(QStringLiteral("Calculating score....."), this);
    ProgressBar = new QProgressBar(this);
    // Six positions: 0 at start, 1 after the event list is built, and 2 to 5 before each class is
    // scored.
    ProgressBar->setRange(0, 5);
    ProgressBar->setMaximumWidth(250);
    ProgressLabel->hide();
    ProgressBar->hide();
    panel->addWidget(ProgressLabel);
    panel->addWidget(ProgressBar);
    panel->addStretch(1);
    top->addLayout(panel);

    PageControl = new QTabWidget(this);
    top->addWidget(PageControl, 1);

    // ---- Search Criteria
    Pg_Criteria = new QWidget;
    PageControl->addTab(Pg_Criteria, QStringLiteral("Search Criteria"));
    auto* cl = new QGridLayout(Pg_Criteria);
    auto* left = new QVBoxLayout;
    auto* stnBox = new QGroupBox(QStringLiteral("Representative Source Area Stations"), Pg_Criteria);
    auto* sbl = new QHBoxLayout(stnBox);
    sbl->addWidget(new QLabel(QStringLiteral("Station Template:"), stnBox));
    StnTemplateComboBox = new QComboBox(stnBox);
    StnTemplateComboBox->setMinimumWidth(200);
    sbl->addWidget(StnTemplateComboBox, 1);
    left->addWidget(stnBox);

    auto* ndBox = new QGroupBox(QStringLiteral("Non-Detect Values"), Pg_Criteria);
    auto* ndl = new QHBoxLayout(ndBox);
    NDRadioGroup = new QButtonGroup(this);
    // Button IDs are NDHalfMDL, NDHalfMDL+1 and NDHalfMDL+2 in label order. The clicked ID becomes
    // Criteria.NDOption directly, and SetComponentsForNewForm looks the button up by that option,
    // so the option values must follow this order.
    int id = NDHalfMDL;
    for (const char* t : {"0.5*MDL", "MDL", "zero"}) {
        auto* b = new QRadioButton(QString::fromLatin1(t), ndBox);
        NDRadioGroup->addButton(b, id++);
        ndl->addWidget(b);
    }
    left->addWidget(ndBox);

    auto* bckBox = new QGroupBox(QStringLiteral("Background Concentrations"), Pg_Criteria);
    auto* bl = new QVBoxLayout(bckBox);
    auto* bckRadios = new QHBoxLayout;
    BckConcRadioGroup = new QButtonGroup(this);
    // ID 1 is the regional series, as tested in SetBackgroundControls, and ID 2 is typed input, as
    // tested in SpecifyBackgroundConcentrations and DrawScoresheetGrid.
    id = 1;
    for (const char* t : {"Regional series", "Input values"}) {
        auto* b = new QRadioButton(QString::fromLatin1(t), bckBox);
        BckConcRadioGroup->addButton(b, id++);
        bckRadios->addWidget(b);
    }
    bl->addLayout(bckRadios);
    RegSeriesGroupBox = new QGroupBox(QStringLiteral("Background Concentration Series"), bckBox);
    auto* rl = new QHBoxLayout(RegSeriesGroupBox);
    RegionalSeriesComboBox = new QComboBox(RegSeriesGroupBox);
    RegionalSeriesComboBox->setMinimumWidth(200);
    rl->addWidget(RegionalSeriesComboBox, 1);
    bl->addWidget(RegSeriesGroupBox);
    // One box per background, stored in arrays indexed the same way as Criteria.Backgrounds and
    // kBckNames.
    for (size_t i = 0; i < 3; ++i) {
        auto* g = new QGroupBox(QStringLiteral("Background ") + QString::fromLatin1(kBckNames[i]), bckBox);
        auto* gl = new QHBoxLayout(g);
        BckConcCheckBoxes[i] = new QCheckBox(QStringLiteral("Specify concentration?"), g);
        BckConcEdits[i] = new QLineEdit(g);
        BckConcEdits[i]->setMaximumWidth(100);
        BckUnitsComboBoxes[i] = new QComboBox(g);
        gl->addWidget(BckConcCheckBoxes[i]);
        gl->addWidget(BckConcEdits[i]);
        gl->addWidget(BckUnitsComboBoxes[i]);
        gl->addStretch(1);
        BckGroupBoxes[i] = g;
        bl->addWidget(g);
    }
    left->addWidget(bckBox);
    left->addStretch(1);
    cl->addLayout(left, 0, 0);

    // The chooser's destination list holds the chosen events, which CreateEventIDlist reads each
    // time a score or search is computed.
    QGroupBox* eventsBox = NewMonitoringEventsBox(Pg_Criteria, EventChooser);
    RndSrcList = EventChooser->SrcList;
    RndDestList = EventChooser->DestList;
    cl->addWidget(eventsBox, 0, 1);
    cl->setColumnStretch(1, 1);

    // ---- Scoresheet
    Pg_Scoresheet = new QWidget;
    PageControl->addTab(Pg_Scoresheet, QStringLiteral("Scoresheet"));
    auto* gl = new QVBoxLayout(Pg_Scoresheet);
    DBGrid = new TDbfGrid(Pg_Scoresheet);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    gl->addWidget(DBGrid);

    // ---- Summary
    Pg_Summary = new QWidget;
    PageControl->addTab(Pg_Summary, QStringLiteral("Summary"));
    auto* ml = new QHBoxLayout(Pg_Summary);
    SummaryGrid = new TStringGrid(Pg_Summary);
    SummaryGrid->setObjectName(QStringLiteral("SummaryGrid"));
    SummaryGrid->verticalHeader()->hide();
    SummaryGrid->horizontalHeader()->hide();
    SummaryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SummaryGrid->setMinimumWidth(360);
    ml->addWidget(SummaryGrid);
    auto* rangeBox = new QGroupBox(QStringLiteral("Range in Database Concentrations"), Pg_Summary);
    auto* rgl = new QGridLayout(rangeBox);
    ParameterComboBox = new QComboBox(rangeBox);
    ParamUnitsComboBox = new QComboBox(rangeBox);
    TargetComboBox = new QComboBox(rangeBox);
    InclNDvaluesCheckBox = new QCheckBox(QStringLiteral("Include ND values in database search?"), rangeBox);
    SearchBtn = new QPushButton(QStringLiteral("Search"), rangeBox);
    ConcResultEdit = ResultBox(rangeBox);
    StationResultEdit = ResultBox(rangeBox);
    EventResultEdit = ResultBox(rangeBox);
    int row = 0;
    rgl->addWidget(new QLabel(QStringLiteral("Parameter:"), rangeBox), row, 0);
    rgl->addWidget(ParameterComboBox, row++, 1);
    rgl->addWidget(new QLabel(QStringLiteral("Units:"), rangeBox), row, 0);
    rgl->addWidget(ParamUnitsComboBox, row++, 1);
    rgl->addWidget(new QLabel(QStringLiteral("Target:"), rangeBox), row, 0);
    rgl->addWidget(TargetComboBox, row++, 1);
    rgl->addWidget(InclNDvaluesCheckBox, row++, 0, 1, 2);
    rgl->addWidget(SearchBtn, row++, 1);
    rgl->addWidget(new QLabel(QStringLiteral("Concentration:"), rangeBox), row, 0);
    rgl->addWidget(ConcResultEdit, row++, 1);
    rgl->addWidget(new QLabel(QStringLiteral("Station:"), rangeBox), row, 0);
    rgl->addWidget(StationResultEdit, row++, 1);
    rgl->addWidget(new QLabel(QStringLiteral("Event:"), rangeBox), row, 0);
    rgl->addWidget(EventResultEdit, row++, 1);
    rgl->setRowStretch(row, 1);
    ml->addWidget(rangeBox, 1);

    // ---- the window's menu
    ScoresheetMenu = new QMenu(QStringLiteral("&Scoresheet"), this);
    // These entries are added but hidden; only Export and Close are shown.
    for (const char* t : {"&New", "&Open", "&Save", "Save &As"})
        ScoresheetMenu->addAction(QString::fromLatin1(t))->setVisible(false);
    RM_Export = ScoresheetMenu->addAction(QStringLiteral("&Export Scoresheet"));
    for (const char* t : {"Print Set&up", "Print Pre&view", "&Print"})
        ScoresheetMenu->addAction(QString::fromLatin1(t))->setVisible(false);
    ScoresheetMenu->addSeparator();
    RM_Close = ScoresheetMenu->addAction(QStringLiteral("&Close"));

    // ---- handlers
    auto cmd = [](std::function<void()> fn) { return [fn] { RunAtCommandBoundary(fn); }; };
    // Ignores signals raised while filling_ is set during programmatic filling. Otherwise it
    // applies the change and calls InputsChanged, so the next visit to a tab recomputes.
    auto input = [this](std::function<void()> fn) {
        return [this, fn] {
            if (!filling_)
                RunAtCommandBoundary([&] {
                    fn();
                    InputsChanged();
                });
        };
    };
    connect(StnTemplateComboBox, &QComboBox::currentIndexChanged, this, input([this] {
                // The ID arrays are 1-based: combo row 0 maps to StnTemplateIDs[1].
                Criteria.StnTemplateID = StnTemplateIDs[size_t(StnTemplateComboBox->currentIndex() + 1)];
            }));
    connect(NDRadioGroup, &QButtonGroup::idClicked, this,
            [this, input](int i) { input([this, i] { Criteria.NDOption = i; })(); });
    connect(BckConcRadioGroup, &QButtonGroup::idClicked, this, [this, input](int i) {
        input([this, i] {
            Criteria.BckSource = i;
            SetBackgroundControls();
        })();
    });
    connect(RegionalSeriesComboBox, &QComboBox::currentIndexChanged, this, input([this] {
                Criteria.RegSeriesID = RegSeriesIDs[size_t(RegionalSeriesComboBox->currentIndex() + 1)];
            }));
    for (int i = 0; i < 3; ++i) {
        const size_t k = size_t(i);
        connect(BckConcCheckBoxes[k], &QCheckBox::clicked, this, input([this, i] { BckConcCheckBoxClick(i); }));
        connect(BckUnitsComboBoxes[k], &QComboBox::currentIndexChanged, this, input([this, k] {
                    Criteria.Backgrounds[k].UnitID = ConcUnitIDAt(BckUnitsComboBoxes[k]->currentIndex());
                }));
        // Returns the message that rejects the text, or an empty one to accept it: non-numbers and
        // negative numbers are refused.
        CheckOnLeaving(BckConcEdits[k], [this, k](const QString& text) {
            const QString t = text.trimmed();
            QString message;
            double v = 0;
            if (t.isEmpty()) {
                if (!EnteredText(BckConcEdits[k]).trimmed().isEmpty())
                    message = QStringLiteral("You must enter a valid number in this box.");
            } else if (!TryStrToFloat(t, v)) {
                message = t + QStringLiteral(" is not a valid number.");
            } else if (v < 0) {
                message = QStringLiteral("This property must be assigned a positive number.");
            }
            // Only an accepted text that differs from the stored one updates Criteria and marks
            // results stale, so leaving the box unchanged keeps the computed sheet.
            if (message.isEmpty() && !filling_ && t != Criteria.Backgrounds[k].Text.trimmed())
                RunAtCommandBoundary([&] {
                    Criteria.Backgrounds[k].Text = t;
                    InputsChanged();
                });
            return message;
        });
    }
    connect(EventChooser, &TTwoListChooser::includeClicked, this, cmd([this] { RndIncludeBtnClick(); }));
    connect(EventChooser, &TTwoListChooser::includeAllClicked, this, cmd([this] { RndIncAllBtnClick(); }));
    connect(EventChooser, &TTwoListChooser::excludeClicked, this, cmd([this] { RndExcludeBtnClick(); }));
    connect(EventChooser, &TTwoListChooser::excludeAllClicked, this, cmd([this] { RndExcAllBtnClick(); }));
    // Switching tabs computes only what is stale; the filling_ check stops the tab change made in
    // SetComponentsForNewForm from computing early.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        if (filling_)
            return;
        if (PageControl->currentWidget() == Pg_Scoresheet)
            RunAtCommandBoundary([this] { Pg_ScoresheetShow(); });
        else if (PageControl->currentWidget() == Pg_Summary)
            RunAtCommandBoundary([this] { Pg_SummaryShow(); });
    });
    connect(ParameterComboBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            RunAtCommandBoundary([this] { ParameterComboBoxChange(); });
    });
    // activated fires only for user picks, so the programmatic resets in the parameter and unit
    // handlers do not run the unit check again.
    connect(ParamUnitsComboBox, &QComboBox::activated, this, cmd([this] { ParamUnitsComboBoxChange(); }));
    // Target and non-detect choices affect only the range search, not the sheet, so they just
    // clear the shown result.
    connect(TargetComboBox, &QComboBox::currentIndexChanged, this, [this] { ClearSearchResults(); });
    connect(InclNDvaluesCheckBox, &QCheckBox::clicked, this, [this] { ClearSearchResults(); });
    connect(SearchBtn, &QPushButton::clicked, this, cmd([this] { SearchBtnClick(); }));
    connect(RM_Export, &QAction::triggered, this, cmd([this] { RM_ExportClick(); }));

    // Returning false refuses the row edit; the rules are in CheckPassPost.
    DBGrid->BeforePost = [this] { return BeforePostProc(); };
    // Each accepted edit is applied at once; a DbfError is shown instead of being passed on.
    DBGrid->AfterPost = [this] {
        try {
            table_->applyUpdates();
        } catch (const pd::DbfError& e) {
            ShowMessage(QString::fromStdString(e.what()));
        }
    };
    // Fixed rows and the insert and delete refusals keep exactly the item rows the scoring writes
    // to by ITEM_ID.
    DBGrid->FixedRows = true;
    DBGrid->BeforeInsert = [] {
        ShowMessage(QStringLiteral("You cannot insert records into this table."));
        return false;
    };
    DBGrid->BeforeDelete = [] {
        ShowMessage(QStringLiteral("You cannot delete records into this table."));
        return false;
    };
}

void TEPAscoresheetForm::EPAscoresheetFormOpen()
{
    // While a window is open, further calls return at once. The flag is set before filling, so a
    // second open during that work is ignored too.
    if (ScoresheetFormIsOpen)
        return;
    auto* form = new TEPAscoresheetForm;
    EPAscoresheetForm = form;
    ScoresheetFormIsOpen = true;
    {
        WaitCursor wait;
        form->SetComponentsForNewForm();
    }
    if (MainForm) {
        // Reactivating the child re-runs the current tab's show handler, which recomputes only if
        // an input changed.
        QObject::connect(MainForm, &TMainForm::ChildActivated, form, [form](QWidget* w, TChildKind) {
            if (w == form)
                RunAtCommandBoundary([form] { form->FormActivate(); });
        });
        QMdiSubWindow* frame = MainForm->AddMdiChild(form, TChildKind::Scoresheet);
        if (auto* f = qobject_cast<TMdiChildFrame*>(frame))
            QObject::connect(f, &TMdiChildFrame::FrameClosed, form, [form] { form->FormClose(); });
        MainForm->SetChildFileMenu(form, form->ScoresheetMenu);
        frame->showMaximized();
    } else {
        // A standalone window is deleted on close, so its destructor runs FormClose.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
}

void RegisterEPAscoresheetCommands()
{
    // Makes the window openable by its command name.
    RegisterCommand(QStringLiteral("EPAscoresheetFormOpen"), [] { TEPAscoresheetForm::EPAscoresheetFormOpen(); });
}

void TEPAscoresheetForm::SetComponentsForNewForm()
{
    // Everything below runs with filling_ set, so the index and check changes it makes do not
    // reach the input handlers. Criteria is reset first because the combo fills are handed its ID
    // fields.
    filling_ = true;
    Criteria = TScoresheetCriteria();
    for (TScoreBackground& b : Criteria.Backgrounds)
        b.UnitID = DefaultConcUnitID;
    ParamChemID = kNoID;
    ParamUnitID = DefaultConcUnitID;
    ClassTotals.fill(0);
    TotalScore = 0;
    SheetComputed = SummaryComputed = false;

    pd::DbfTable t;
    FillComboBoxAndIDsFromTable(t, ProjectFolder(), QStringLiteral("TMP_STN.dbf"), QStringLiteral("ByGrpDsc"),
                                pd::DbfTableType::DBase, false, QStringLiteral("TMS_DESC"), QStringLiteral("TMS_ID"),
                                StnTemplateComboBox, Criteria.StnTemplateID, StnTemplateIDs,
                                QStringLiteral("All stations"));
    // The default NDOption and BckSource from TScoresheetCriteria must be IDs given in
    // BuildControls; otherwise button() returns null.
    NDRadioGroup->button(Criteria.NDOption)->setChecked(true);
    BckConcRadioGroup->button(Criteria.BckSource)->setChecked(true);
    for (size_t i = 0; i < 3; ++i) {
        BckUnitsComboBoxes[i]->clear();
        // The background unit boxes offer at most the first three units, and row r maps back
        // through ConcUnitIDAt to ConcUnitID[r + 1].
        for (int u = 1; u <= std::min({3, ConcUnitCount, MaxUnits}); ++u)
            BckUnitsComboBoxes[i]->addItem(ConcUnitName[size_t(u)]);
        SetItemIndexForConcUnitComboBox(BckUnitsComboBoxes[i], Criteria.Backgrounds[i].UnitID);
        BckConcCheckBoxes[i]->setChecked(false);
        BckConcEdits[i]->clear();
        SetEditReadOnly(BckConcEdits[i], true);
        rememberedText_[i].clear();
    }
    SetBackgroundControls();
    // Every event selected.
    {
        // ids starts with one empty slot to make the list 1-based, which is why the count passed
        // on is size minus one; the loop stops after MaxScoreEvents IDs. If RND_CHEM will not
        // open, both lists are filled with no events.
        std::vector<QString> ids(1);
        pd::DbfTable rnd;
        SetTableProperties(rnd, ProjectFolder(), QStringLiteral("RND_CHEM.dbf"), QStringLiteral("ByRncSD"));
        OpenTable(rnd, TableOpenError);
        if (!TableOpenError) {
            for (rnd.first(); !rnd.eof() && int(ids.size()) <= MaxScoreEvents; rnd.next())
                ids.push_back(FieldTextTrimmed(rnd, QStringLiteral("RNC_ID")));
            CloseAndClearIndex(rnd);
        }
        FillRoundListBoxes(int(ids.size()) - 1, ids, RndSrcList, RndDestList);
        EventChooser->SetButtons();
    }
    FillConcUnitComboBox(ParamUnitsComboBox);
    ParamUnitsComboBox->setCurrentIndex(-1);
    ParamUnitsComboBox->setEnabled(false);
    FillProjectChemicalComboBox(ParameterComboBox);
    // "none" is appended last, and ParameterComboBoxChange treats the last row as no chemical
    // chosen.
    ParameterComboBox->addItem(QStringLiteral("none"));
    ParameterComboBox->setCurrentIndex(ParameterComboBox->count() - 1);
    TargetComboBox->clear();
    TargetComboBox->addItems({QStringLiteral("Cmin"), QStringLiteral("Cmax")});
    // Row 1 is Cmax, matching the mapping in SearchBtnClick.
    TargetComboBox->setCurrentIndex(1);
    InclNDvaluesCheckBox->setChecked(true);
    FillComboBoxAndIDsFromTable(t, ProjectFolder(), QStringLiteral("GRP_REG.dbf"), QStringLiteral("ByGrpDsc"),
                                pd::DbfTableType::DBase, false, QStringLiteral("GRR_DESC"), QStringLiteral("GRR_ID"),
                                RegionalSeriesComboBox, Criteria.RegSeriesID, RegSeriesIDs, QStringLiteral("none"));
    OpenEPAscoresheetTable();
    PageControl->setCurrentWidget(Pg_Criteria);
    ShowTotal();
    filling_ = false;
}

void TEPAscoresheetForm::OpenEPAscoresheetTable()
{
    // The grid is detached before the shared table is re-pointed. If the open fails, the grid
    // stays empty and DrawScoresheetGrid later ends with SilentAbort because the table is
    // inactive. On success, every result is cleared and nine columns are set, with only PASS
    // editable and limited to yes or no.
    DBGrid->SetTable(nullptr);
    SetTableProperties(*table_, GlobalFolder(), QStringLiteral("EPAscore.dbf"), QString(), pd::DbfTableType::DBase,
                       true);
    OpenTable(*table_, TableOpenError);
    if (TableOpenError)
        return;
    ResetScoresheetTable(*table_);
    DBGrid->SetTable(table_);
    // DrawScoreSheetGridTitles
    std::vector<TDbfGridColumn> cols;
    const std::array<std::tuple<const char*, const char*, int>, 9> columns = {{{"CLASS", "Class", 150},
                                                                           {"CHEMICAL", "Parameter", 100},
                                                                           {"PARAMETER", "Target", 60},
                                                                           {"CONC", "Conc", 100},
                                                                           {"UNIT_NAME", "Units", 60},
                                                                           {"CRITERIA", "Criteria", 100},
                                                                           {"PASS", "Pass", 60},
                                                                           {"SCORE", "Score", 60},
                                                                           {"COMMENT", "Comment", 200}}};
    for (const auto& [field, title, width] : columns) {
        TDbfGridColumn c;
        c.Field = QString::fromLatin1(field);
        c.Title = QString::fromLatin1(title);
        c.Width = width;
        c.ReadOnly = c.Field != QLatin1String("PASS");
        if (!c.ReadOnly)
            c.PickList = {QStringLiteral("yes"), QStringLiteral("no")};
        cols.push_back(c);
    }
    DBGrid->SetColumns(cols);
    KeepColumnsWideEnough(DBGrid);
}

void TEPAscoresheetForm::FormActivate()
{
    // Re-runs the current tab's show handler; if both flags are still set, nothing is recomputed.
    if (PageControl->currentWidget() == Pg_Scoresheet)
        Pg_ScoresheetShow();
    else if (PageControl->currentWidget() == Pg_Summary)
        Pg_SummaryShow();
}

void TEPAscoresheetForm::InputsChanged()
{
    // The summary is derived from the sheet, so both flags are cleared together.
    SheetComputed = false;
    SummaryComputed = false;
}

void TEPAscoresheetForm::SetBackgroundControls()
{
    // Source 1 shows the series box and hides the three typed-value boxes; any other source shows
    // them the other way round.
    const bool regional = Criteria.BckSource == 1;
    RegSeriesGroupBox->setVisible(regional);
    for (QGroupBox* g : BckGroupBoxes)
        g->setVisible(!regional);
}

void TEPAscoresheetForm::BckConcCheckBoxClick(int i)
{
    const size_t k = size_t(i);
    QLineEdit* e = BckConcEdits[k];
    if (BckConcCheckBoxes[k]->isChecked()) {
        SetEditReadOnly(e, false);
        e->setText(rememberedText_[k]);
        Criteria.Backgrounds[k].Text = rememberedText_[k];
        e->setFocus();
    } else {
        rememberedText_[k] = e->text();
        e->clear();
        SetEditReadOnly(e, true);
        Criteria.Backgrounds[k].Text.clear();
    }
}

void TEPAscoresheetForm::RndIncludeBtnClick()
{
    // Moves the selected events to the chosen list; the new set is read only when
    // CreateEventIDlist runs, so results are marked stale.
    MoveSelected(RndSrcList, RndDestList);
    EventChooser->SetButtons();
    InputsChanged();
}

void TEPAscoresheetForm::RndExcludeBtnClick()
{
    // Moves the selected events back to the available list and marks results stale.
    MoveSelected(RndDestList, RndSrcList);
    EventChooser->SetButtons();
    InputsChanged();
}

void TEPAscoresheetForm::RndIncAllBtnClick()
{
    // Moves every event to the chosen list and marks results stale.
    MoveAll(RndSrcList, RndDestList);
    EventChooser->SetButtons();
    InputsChanged();
}

void TEPAscoresheetForm::RndExcAllBtnClick()
{
    // Moves every event back to the available list and marks results stale.
    MoveAll(RndDestList, RndSrcList);
    EventChooser->SetButtons();
    InputsChanged();
}

void TEPAscoresheetForm::ShowTotal()
{
    // Shows the running total, which BeforePostProc also adjusts between full summaries.
    TotalScoreEdit->setText(QString::number(TotalScore));
}

void TEPAscoresheetForm::DrawScoresheetGrid()
{
    // Without an open table the command ends silently. Hide's destructor hides the progress
    // widgets and reloads the grid whether scoring returns or throws. SheetComputed is set only
    // after a normal return, so a failed run is tried again on the next visit.
    if (!table_->active())
        throw SilentAbort();
    WaitCursor wait;
    ProgressBar->setValue(0);
    ProgressLabel->show();
    ProgressBar->show();
    struct Hide {
        TEPAscoresheetForm* f;
        ~Hide()
        {
            f->ProgressLabel->hide();
            f->ProgressBar->hide();
            f->DBGrid->Reload();
        }
    } hide{this};
    // Typed background values: what the edits hold.
    if (Criteria.BckSource == 2)
        for (size_t i = 0; i < 3; ++i)
            Criteria.Backgrounds[i].Text = BckConcCheckBoxes[i]->isChecked() ? BckConcEdits[i]->text() : QString();
    CreateEventIDlist(RndDestList, Criteria.EventIDs, Criteria.EventDescs);
    ProgressBar->setValue(1);
    ComputeScoresheet(Criteria, *table_, [this](int p) { ProgressBar->setValue(p); });
    SheetComputed = true;
}

void TEPAscoresheetForm::CalculateScoreSummary()
{
    if (!table_->active())
        throw SilentAbort();
    // The :: prefix calls the free function, not this method. The grid is frozen while that
    // function walks the table cursor.
    DBGrid->Freeze();
    ::CalculateScoreSummary(*table_, ClassTotals, TotalScore);
    DBGrid->Unfreeze();
    ShowTotal();
    SummaryComputed = true;
}

void TEPAscoresheetForm::DrawSummarySheetGrid()
{
    // Seven rows: a header, one per class and a total. names and maxima are indexed by class minus
    // one, so ScoreClassCount may not exceed five.
    SummaryGrid->clear();
    SummaryGrid->setColumnCount(3);
    SummaryGrid->setRowCount(7);
    const int widths[] = {150, 100, 100};
    for (int c = 0; c < 3; ++c)
        SummaryGrid->setColumnWidth(c, widths[c]);
    auto set = [this](int row, int col, const QString& text) {
        SummaryGrid->setItem(row, col, new QTableWidgetItem(text));
    };
    set(0, 0, QStringLiteral("Class"));
    set(0, 1, QStringLiteral("Score"));
    set(0, 2, QStringLiteral("Max. Possible"));
    for (int c = 0; c < 3; ++c)
        SummaryGrid->item(0, c)->setBackground(palette().button());
    const char* names[] = {"Redox Indicators", "Environmental", "Substrates", "Evidence of Degradation",
                           "Daughter Products"};
    const char* maxima[] = {"21", "1", "6", "7", "n/a"};
    for (int k = 1; k <= ScoreClassCount; ++k) {
        set(k, 0, QString::fromLatin1(names[k - 1]));
        set(k, 1, QString::number(ClassTotals[size_t(k)]));
        set(k, 2, QString::fromLatin1(maxima[k - 1]));
    }
    set(6, 0, QStringLiteral("TOTAL:"));
    set(6, 1, QString::number(TotalScore));
}

void TEPAscoresheetForm::Pg_ScoresheetShow()
{
    // The sheet and summary are computed together so the total box matches the new sheet. When
    // only the summary is stale after a PASS edit, BeforePostProc has already updated the total.
    if (!SheetComputed) {
        DrawScoresheetGrid();
        CalculateScoreSummary();
    }
}

void TEPAscoresheetForm::Pg_SummaryShow()
{
    // Each visit clears the range-search results, computes only the stale parts and always redraws
    // the summary grid.
    ClearSearchResults();
    if (!SheetComputed)
        DrawScoresheetGrid();
    if (!SummaryComputed)
        CalculateScoreSummary();
    DrawSummarySheetGrid();
}

void TEPAscoresheetForm::ClearSearchResults()
{
    ConcResultEdit->clear();
    StationResultEdit->clear();
    EventResultEdit->clear();
}

void TEPAscoresheetForm::ParameterComboBoxChange()
{
    // Combo rows map to ProjChemID[i + 1]. The trailing "none" row and rows outside the project's
    // chemicals mean no chemical, which disables the unit choice. enteredUnitID_ remembers the
    // last accepted unit so a bad choice can be reverted.
    const int i = ParameterComboBox->currentIndex();
    ClearSearchResults();
    if (i < 0 || i >= std::min(ChemicalCount, MaxProjectChemicals) || i == ParameterComboBox->count() - 1) {
        ParamChemID = kNoID;
        ParamUnitID = kNoID;
        ParamUnitsComboBox->setCurrentIndex(-1);
        ParamUnitsComboBox->setEnabled(false);
        return;
    }
    ParamChemID = ProjChemID[size_t(i + 1)];
    ParamUnitID = ProjChemUnitID[size_t(i + 1)];
    ParamUnitsComboBox->setEnabled(true);
    SetItemIndexForConcUnitComboBox(ParamUnitsComboBox, ParamUnitID);
    enteredUnitID_ = ParamUnitID;
}

void TEPAscoresheetForm::ParamUnitsComboBoxChange()
{
    // A unit that CheckChemicalUnitsCompatibility rejects is reported and the box reverts to
    // enteredUnitID_, leaving ParamUnitID unchanged.
    ClearSearchResults();
    const QString unit = ConcUnitIDAt(ParamUnitsComboBox->currentIndex());
    bool compatible = true;
    CheckChemicalUnitsCompatibility(ParamChemID, unit, compatible);
    if (!compatible) {
        ShowMessage(QStringLiteral("Warning - \"") + ParamUnitsComboBox->currentText().trimmed() +
                    QStringLiteral("\" are not valid units for ") + ParameterComboBox->currentText().trimmed() +
                    QStringLiteral("."));
        SetItemIndexForConcUnitComboBox(ParamUnitsComboBox, enteredUnitID_);
        return;
    }
    ParamUnitID = unit;
    enteredUnitID_ = unit;
}

void TEPAscoresheetForm::SearchBtnClick()
{
    // Rebuilds the event list in Criteria from the chosen events, the same list the sheet uses.
    // Row 0 of the target box searches the minimum and row 1 the maximum. Non-detects follow the
    // checkbox here, whereas sheet scoring always includes them.
    if (IsNoID(ParamChemID)) {
        ShowMessage(QStringLiteral("Please specify the chemical parameter."));
        return;
    }
    WaitCursor wait;
    CreateEventIDlist(RndDestList, Criteria.EventIDs, Criteria.EventDescs);
    const TScoreSearchResult r = SearchForChemTargetConcentration(
        ParamChemID, ParamUnitID, TargetComboBox->currentIndex() == 0 ? QStringLiteral("CMIN") : QStringLiteral("CMAX"),
        InclNDvaluesCheckBox->isChecked(), Criteria.EventIDs, Criteria.EventDescs, Criteria.StnTemplateID);
    ConcResultEdit->setText(r.Conc);
    StationResultEdit->setText(r.Station);
    EventResultEdit->setText(r.Event);
}

void TEPAscoresheetForm::RM_ExportClick()
{
    // A cancelled dialog changes nothing. Otherwise the stale parts are computed before writing,
    // and the grid is reloaded because the export moves the table cursor.
    QString fileName;
    bool ok = false;
    GetFileNameFromSaveDialog(fileName, ok, ExportDialog, QStringLiteral("Export EPA Scoresheet"),
                              QStringLiteral("txt"), QStringLiteral("Table (*.txt)|*.txt|All Files (*.*)|*.*"),
                              RV_LastEPAscoresheet);
    if (!ok)
        return;
    WaitCursor wait;
    if (!SheetComputed)
        DrawScoresheetGrid();
    if (!SummaryComputed)
        CalculateScoreSummary();
    CreateTextFileFromScoreSheet(*table_, fileName);
    DBGrid->Reload();
}

bool TEPAscoresheetForm::BeforePostProc()
{
    // Refuses the edit with a message for a non-yes/no answer or a locked class. An accepted
    // toggle adjusts TotalScore by the score difference, e.g. +3 for a no-to-yes change with
    // MAX_SCORE 3, and marks the summary stale so class totals are summed again on the next
    // Summary visit.
    int change = 0;
    switch (CheckPassPost(*table_, change)) {
    case TPassPost::NotYesNo:
        ShowMessage(QStringLiteral("Warning - please enter a Yes or No answer."));
        return false;
    case TPassPost::Locked:
        ShowMessage(QStringLiteral("Warning - you can only change the PASS field for the DAUGHTER PRODUCT indicators."));
        return false;
    case TPassPost::Accepted:
        break;
    }
    if (change != 0) {
        TotalScore += change;
        ShowTotal();
        SummaryComputed = false;
    }
    return true;
}
