// The text import wizard's steps 1 to 3 and the column dialogs, driven
// offscreen: the start row, the split settings kept over Back and Next, the
// limits of step 2, the column types with every refusal of step 3 and of the
// two dialogs, and the scratch table deleted at the end.
#include "DbfGrid.h"
#include "ImportConcForm.h"
#include "ImportCoordsForm.h"
#include "ImportForm1.h"
#include "ImportForm2.h"
#include "ImportForm3.h"
#include "ImportForm4.h"
#include "ImportPreviewGrid.h"
#include "ImportStatus.h"
#include "ImportUtils.h"
#include "ImportWizard.h"
#include "ProjDbTestSupport.h"
#include "ProjectSchema.h"
#include "ProjectUtils.h"
#include "ScriptedDialogs.h"
#include "Units.h"

#include "../../testsupport/GridKeys.h"
#include "../../testsupport/SaveFaults.h"
#include "../../testsupport/TextFit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QThreadPool>
#include <QToolButton>

#include <atomic>
#include <cerrno>
#include <map>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

using namespace projdb_test;

namespace {

// An action of the modal driver on a window of class F.
template <class F>
std::function<void(QWidget*)> On(std::function<void(F*)> action)
{
    return [action](QWidget* w) { action(static_cast<F*>(w)); };
}

} // namespace

class ImportWizardTest : public ProjDbTest {
protected:
    void SetUp() override
    {
        ProjDbTest::SetUp();
        for (const TTableSchema& t : NewProjectTables())
            CreateTableFromSchema(proj, t);
        // Three events whose name order differs from their id order.
        pd::DbfTable rounds;
        rounds.setDatabaseName(proj.toStdString());
        rounds.setTableName("RND_CHEM.dbf");
        rounds.open();
        for (auto [id, name] : {std::pair{"00001", "Spring 2001"}, {"00002", "April 2000"}, {"00003", "Winter 1999"}}) {
            rounds.append();
            rounds.setString("RNC_ID", id);
            rounds.setString("RNC_DESC", name);
            rounds.post();
        }
        rounds.close();
        bool error = false;
        DefineUnitArrays(error);
        ASSERT_FALSE(error);
        SetChemicals({{"00004", "Benzene"}, {"00002", "TCE"}});
        ChemRoundCount = 3;
        CreateImportForms();
    }

    void SetChemicals(const std::vector<std::pair<QString, QString>>& chems)
    {
        ChemicalCount = int(chems.size());
        QComboBox* names = ChemicalListComboBox();
        names->clear();
        int k = 0;
        for (const auto& [id, name] : chems) {
            ++k;
            ProjChemID[std::size_t(k)] = id;
            ProjChemName[std::size_t(k)] = name;
            names->addItem(name);
        }
        if (chems.empty())
            names->addItem("None");
    }

    QString WriteImportFile(const QString& name, const QByteArray& text)
    {
        const QString path = proj + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    // Two wells (or the lines given) with an easting and a TCE value, TCE's
    // association row in place; the path of the file.
    QString WellsWithEastingAndTCE(const QByteArray& wells = "mw-1,+5,-0.02\r\nMW-9,.5,7\r\n")
    {
        pd::DbfTable chmA;
        chmA.setDatabaseName(proj.toStdString());
        chmA.setTableName("ChmA_RNC.dbf");
        chmA.open();
        chmA.append();
        chmA.setString("ID_FLD", "00002");
        chmA.post();
        chmA.close();
        return WriteImportFile("wells.csv", "Well,East,TCE\r\n" + wells);
    }
    // Steps 1 to 3 for that file: the easting and TCE columns assigned.
    static void ExpectStepsToTheReview(ModalDriver& modal)
    {
        modal.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) {
            f->ImportRowEditBox->setText("2");
            f->NextBtn->click();
        }));
        modal.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) { f->NextBtn->click(); }));
        modal.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
            f->RB_Stations->click();
            SetImportColumnToCRDS(ImportWizard, 2, 1, "Easting", "00022");
            SetImportColumnToCHEM(ImportWizard, 3, "00002", "00001", "00011", "TCE", "ug/L", "Spring 2001");
            f->NextBtn->click();
        }));
    }

    // Reads the file and presets the wizard as a run does, then shows step 3
    // (not modally) on the split of the current layout.
    TImportForm3* ShowStep3(const QString& path)
    {
        bool failed = true;
        QString msg;
        ReadImportFile(ImportWizard, path, failed, msg);
        EXPECT_FALSE(failed);
        ImportWizard.ImportFileName = path;
        InitializeImportWizard();
        ImportForm3->show();
        return ImportForm3;
    }

    QString Title(TImportForm3* f, int n)
    {
        return f->ImportFileStringGrid->model()->headerData(n - 1, Qt::Horizontal).toString();
    }
};

TEST_F(ImportWizardTest, StepOneStartRowAndPreview)
{
    const QString path = WriteImportFile("wells.csv", "Well,Benzene,TCE\nMW-1,5,7\nMW-2,<1,3\nMW-3,2,9\n"
                                                      "A line of some length to preview: 34\n");
    CreateGeneralTempTable();
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("You must enter an integer value between 1 and 5.");
    ModalDriver modal;
    modal.Expect("ImportForm1", On<TImportForm1>([&](TImportForm1* f) {
        EXPECT_EQ(f->windowTitle(), "Text Import Wizard - Step 1 of 4");
        EXPECT_EQ(f->PreviewLabel->text(), "Preview of file " + path);
        EXPECT_TRUE(f->RB_Delimited->isChecked());
        EXPECT_FALSE(f->BackBtn->isEnabled());
        EXPECT_EQ(f->ImportRowEditBox->text(), "1");
        QAbstractItemModel* m = f->ImportFileStringGrid->model();
        EXPECT_EQ(m->rowCount(), 5);
        EXPECT_EQ(m->columnCount(), 4);  // 36 characters in pieces of 10
        EXPECT_EQ(m->index(4, 1).data().toString(), "some lengt");
        EXPECT_EQ(m->index(4, 3).data().toString(), "ew: 34");
        EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), " 1");
        const QFontMetrics fm(f->ImportFileStringGrid->font());
        EXPECT_EQ(f->ImportFileStringGrid->horizontalHeader()->sectionSize(0),
                  fm.horizontalAdvance("1234567890") + 2);
        EXPECT_EQ(f->ImportFileStringGrid->verticalHeader()->width(), int(1.5 * fm.horizontalAdvance("  5")));

        f->ImportRowEditBox->setFocus();
        f->ImportRowEditBoxEnter();
        f->ImportRowEditBox->setText("3");
        EXPECT_EQ(m->rowCount(), 3);
        EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), " 3");
        f->ImportRowEditBoxEnter();
        f->ImportRowEditBox->setText("6");     // refused: the remembered row comes back
        EXPECT_EQ(f->ImportRowEditBox->text(), "3");
        f->ImportRowEditBox->setText("");      // blank: from row 1, no message
        EXPECT_EQ(m->rowCount(), 5);
        f->CancelBtn->click();
    }));
    RunImportWizard(path);
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_FALSE(QFile::exists(proj + "/TEMPTABL.dbf"));
    EXPECT_EQ(ImportForm1->ImportRowEditBox->text(), "1");  // left blank: "1"
}

// Step 1 shows a Tab as one character, so that each piece of ten characters
// fills its column; the fields of step 2 are split at the Tabs as read, and a
// field longer than ten characters widens its column.
TEST_F(ImportWizardTest, TabsInThePreviewAndWideFields)
{
    const QString path = WriteImportFile("lab.txt", "Station\tPCE\tVinyl chloride\nMW-1\t12\t<0.2\nMW-21 (new)\t1.5\t0.31\n");
    CreateGeneralTempTable();
    pd::ScriptedDialogs dlg;
    ModalDriver modal;
    modal.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) {
        TImportPreviewGrid* g = f->ImportFileStringGrid;
        QAbstractItemModel* m = g->model();
        const QString arrow(ImportPreviewTabMark);
        EXPECT_EQ(m->index(0, 0).data().toString(), "Station" + arrow + "PC");
        EXPECT_EQ(m->index(1, 0).data().toString(), "MW-1" + arrow + "12" + arrow + "<0");
        // One character wide: each piece of ten fits the column of ten.
        const QFontMetrics fm(g->font());
        EXPECT_EQ(fm.horizontalAdvance(arrow), fm.horizontalAdvance(QStringLiteral("0")));
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                EXPECT_EQ(g->columnWidth(c), g->FieldColumnWidth());
                const QModelIndex i = m->index(r, c);
                EXPECT_LE(textfit::CellRoomNeeded(g, i), g->columnWidth(c))
                    << i.data().toString().toStdString();
            }
        f->NextBtn->click();
    }));
    modal.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) {
        TImportPreviewGrid* g = f->ImportFileStringGrid;
        QAbstractItemModel* m = g->model();
        EXPECT_EQ(m->index(0, 2).data().toString(), "Vinyl chloride");
        EXPECT_EQ(m->index(2, 0).data().toString(), "MW-21 (new)");
        EXPECT_EQ(ImportWizard.ImportLines[3], "MW-21 (new)\t1.5\t0.31");
        const QFontMetrics fm(g->font());
        EXPECT_EQ(g->columnWidth(0), ImportCellWidthFor(fm, "MW-21 (new)"));
        EXPECT_EQ(g->columnWidth(1), g->FieldColumnWidth());
        EXPECT_EQ(g->columnWidth(2), ImportCellWidthFor(fm, "Vinyl chloride"));
        f->CancelBtn->click();
    }));
    RunImportWizard(path);
    EXPECT_EQ(modal.Pending(), 0u);
}

TEST_F(ImportWizardTest, BackAndNextKeepTheSettings)
{
    const QString path = WriteImportFile("wells.csv", "Site data\nWell,\"Benz, total\",TCE\nMW-1,5,7,9\nMW-2\n");
    pd::ScriptedDialogs dlg;
    ModalDriver modal;
    modal.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) {
        f->ImportRowEditBox->setText("2");
        f->NextBtn->click();
    }));
    modal.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) {
        EXPECT_EQ(f->windowTitle(), "Text Import Wizard - Step 2 of 4");
        EXPECT_TRUE(f->DelimitedGroupBox->isVisibleTo(f));
        EXPECT_FALSE(f->FixedWidthGroupBox->isVisibleTo(f));
        EXPECT_TRUE(f->CommaCheckBox->isChecked());
        EXPECT_FALSE(f->TabCheckBox->isChecked() || f->SpaceCheckBox->isChecked() ||
                     f->SemiColonCheckBox->isChecked() || f->OtherCheckBox->isChecked());
        EXPECT_TRUE(f->ConsecutiveCheckBox->isChecked());
        QAbstractItemModel* m = f->ImportFileStringGrid->model();
        EXPECT_EQ(m->columnCount(), 3);
        EXPECT_EQ(m->rowCount(), 3);
        EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), " 2");
        EXPECT_EQ(m->index(0, 1).data().toString(), "Benz, total");
        EXPECT_EQ(m->index(2, 0).data().toString(), "MW-2");
        // Each setting redraws at once.
        f->TextQualifierComboBox->setCurrentIndex(QualifierNone);
        EXPECT_EQ(m->columnCount(), 4);
        EXPECT_EQ(m->index(0, 1).data().toString(), "\"Benz");
        // "Other:" makes its box editable; unticking empties it.
        EXPECT_TRUE(f->OtherEditBox->isReadOnly());
        f->OtherCheckBox->click();
        EXPECT_FALSE(f->OtherEditBox->isReadOnly());
        f->CommaCheckBox->click();
        f->OtherEditBox->setText("l");
        EXPECT_EQ(m->index(0, 0).data().toString(), "We");
        f->OtherCheckBox->click();
        EXPECT_TRUE(f->OtherEditBox->isReadOnly());
        EXPECT_EQ(f->OtherEditBox->text(), "");
        EXPECT_EQ(m->columnCount(), 1);  // one field per line is accepted
        f->CommaCheckBox->click();
        f->BackBtn->click();
    }));
    modal.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) {
        EXPECT_EQ(f->ImportRowEditBox->text(), "2");
        EXPECT_TRUE(f->RB_Delimited->isChecked());
        f->RB_FixedWidth->click();
        f->NextBtn->click();
    }));
    modal.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) {
        EXPECT_FALSE(f->DelimitedGroupBox->isVisibleTo(f));
        EXPECT_TRUE(f->FixedWidthGroupBox->isVisibleTo(f));
        EXPECT_EQ(f->TextQualifierComboBox->currentIndex(), QualifierDoubleQuote);  // reset at each showing
        EXPECT_EQ(f->nColsEditBox->text(), "1");
        f->BackBtn->click();
    }));
    modal.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) {
        f->RB_Delimited->click();
        f->NextBtn->click();
    }));
    modal.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) {
        EXPECT_TRUE(f->CommaCheckBox->isChecked());
        f->NextBtn->click();
    }));
    modal.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
        EXPECT_EQ(f->windowTitle(), "Text Import Wizard - Step 3 of 4");
        EXPECT_EQ(ImportWizard.ImportFieldCount, 3);
        EXPECT_EQ(ImportWizard.ImportRowCount, 3);
        f->RB_Stations->click();
        f->BackBtn->click();
    }));
    modal.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) { f->NextBtn->click(); }));
    modal.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
        EXPECT_EQ(ImportWizard.StationColumn, 1);
        EXPECT_EQ(f->ImportFileStringGrid->model()->headerData(0, Qt::Horizontal).toString(), "1 - STNS");
        EXPECT_TRUE(f->RB_Stations->isChecked());
        f->NextBtn->click();
    }));
    // Step 4: every row new in a project without stations; nothing to import.
    modal.Expect("ImportForm4", On<TImportForm4>([](TImportForm4* f) {
        EXPECT_EQ(f->windowTitle(), "Text Import Wizard - Step 4 of 4");
        EXPECT_EQ(f->ImportTableDBGrid->RowCount(), 3);
        EXPECT_TRUE(f->RowIsNew(0) && f->RowIsNew(1) && f->RowIsNew(2));
        EXPECT_EQ(f->StationsListComboBox->itemText(0), "None");
        EXPECT_EQ(f->ImportTableDBGrid->CellText(1, "STN_NAME"), "MW-1");
        f->ImportBtn->click();
        EXPECT_TRUE(f->isVisible());
        f->CancelBtn->click();
    }));
    dlg.expectMessage("There is no data to import.");
    RunImportWizard(path);
    EXPECT_EQ(modal.Pending(), 0u);
    dlg.verifyAndClear();
}

TEST_F(ImportWizardTest, ImportAddsStationsAndValues)
{
    const QString path = WellsWithEastingAndTCE();
    pd::ScriptedDialogs dlg;
    ModalDriver modal;
    ExpectStepsToTheReview(modal);
    modal.Expect("ImportForm4", On<TImportForm4>([](TImportForm4* f) {
        EXPECT_EQ(f->ImportTableDBGrid->CellText(0, "FIELD003"), "<0.02");
        f->NewStnOptionsComboBox->setCurrentIndex(1);
        // The status window is driven by its buttons in place of its own loop.
        f->ExecStatusForm = [](TImportStatusForm& s) {
            EXPECT_TRUE(s.NewStationsGroupBox->isVisibleTo(&s));
            EXPECT_FALSE(s.AcceptBtn->isEnabled());
            s.StartBtn->click();
            EXPECT_TRUE(s.AcceptLabel1->isVisibleTo(&s));
            s.AcceptBtn->click();
            return s.result();
        };
        f->ImportBtn->click();
        f->ExecStatusForm = nullptr;
    }));
    dlg.expectMessage("The table was imported successfully!");
    RunImportWizard(path);
    EXPECT_EQ(modal.Pending(), 0u);
    dlg.verifyAndClear();
    EXPECT_EQ(Rows(proj, "CRD00001.dbf"), (std::vector<std::string>{"00001|5|", "00002|0.5|"}));
    EXPECT_EQ(Rows(proj, "RNC00001.dbf"),
              (std::vector<std::string>{"00001|00002|<0.02|00011", "00002|00002|7|00011"}));
    EXPECT_EQ(Rows(proj, "StnA_RNC.dbf"), (std::vector<std::string>{"00001|.1.", "00002|.1."}));
    EXPECT_EQ(Rows(proj, "ChmA_RNC.dbf"), (std::vector<std::string>{"00002|.1."}));
    EXPECT_FALSE(TableFileExists(proj, "TEMPTABL.dbf"));
    EXPECT_FALSE(TableFileExists(WorkTableFolder(), "PNC00001.dbf"));
}

TEST_F(ImportWizardTest, StepTwoRefusesTooManyColumns)
{
    QStringList fields;
    for (int i = 1; i <= 101; ++i)
        fields << QString::number(i);
    const QString path = WriteImportFile("wide.csv", fields.join(',').toLatin1() + "\n1,2\n");
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("The start row has 101 fields: at most 100 columns can be imported.");
    ModalDriver modal;
    modal.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) { f->NextBtn->click(); }));
    modal.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) {
        EXPECT_EQ(f->ImportFileStringGrid->model()->columnCount(), 101);
        f->NextBtn->click();
        EXPECT_TRUE(f->isVisible());  // step 2 stays
        f->CancelBtn->click();
    }));
    RunImportWizard(path);
}

TEST_F(ImportWizardTest, UnreadableFilesEndBeforeAnyStep)
{
    const QString empty = WriteImportFile("empty.txt", "");
    const QString binary = WriteImportFile("table.dbf", QByteArray("\x03\x7c\x0c\x0c\0\0\0\0", 8));
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("There are no records in " + empty)
        .expectMessage("ERROR:  Could not access " + binary)
        .expectMessage("ERROR:  Could not access " + proj + "/missing.txt");
    ModalDriver modal;  // any step shown fails the test
    CreateGeneralTempTable();
    RunImportWizard(empty);
    RunImportWizard(binary);
    RunImportWizard(proj + "/missing.txt");
    EXPECT_TRUE(QFile::exists(WorkTableFolder() + "/TEMPTABL.dbf")); // nothing else happens
}

TEST_F(ImportWizardTest, StationColumnIsUniqueAndRequiredForNext)
{
    TImportForm3* f = ShowStep3(WriteImportFile("w.txt", "MW-1\t1\t2\t3\nMW-2\t4\t5\t6\n"));
    EXPECT_EQ(ImportWizard.ImportFieldCount, 4);
    EXPECT_TRUE(f->RB_Skip->isChecked());
    EXPECT_EQ(f->ColumnDescEditBox->text(), "1 - SKIP");
    EXPECT_FALSE(f->SB_EditDesc->isVisibleTo(f));
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("One column must be defined as the stations list.  Please specify the STNS column before "
                      "proceeding to the next form.")
        .expectMessage("Only one column can be specified as the Monitoring Stations Column.  Column No. 4 has been "
                       "changed to a SKIP column.")
        .expectMessage("One column must be defined as the stations list.  Please specify the STNS column before "
                       "proceeding to the next form.");
    f->NextBtnClick();
    EXPECT_TRUE(f->isVisible());

    f->ChangeColumnIndex(4);
    f->RB_Stations->click();
    EXPECT_EQ(Title(f, 4), "4 - STNS");
    EXPECT_EQ(f->ColumnDescEditBox->text(), "4 - Monitoring Stations");
    f->ImportFileStringGrid->setCurrentIndex(f->ImportFileStringGrid->model()->index(1, 1));  // a cell of column 2
    EXPECT_EQ(f->CurrentColumn(), 2);
    EXPECT_TRUE(f->RB_Skip->isChecked());
    f->RB_Stations->click();
    EXPECT_EQ(Title(f, 4), "4 - SKIP");
    EXPECT_EQ(Title(f, 2), "2 - STNS");
    EXPECT_EQ(ImportWizard.ImportColumns[4].ColDesc, "4 - SKIP");
    EXPECT_EQ(ImportWizard.StationColumn, 2);
    // The STNS column made SKIP: Next is refused again.
    f->RB_Skip->click();
    EXPECT_EQ(ImportWizard.StationColumn, 0);
    f->NextBtnClick();
    EXPECT_TRUE(f->isVisible());
    f->hide();
}

TEST_F(ImportWizardTest, CoordinatesDialog)
{
    TImportForm3* f = ShowStep3(WriteImportFile("w.txt", "MW-1\t100.5\t200.25\n"));
    EXPECT_EQ(ImportCoordsForm->CoordFldComboBox->count(), 2);
    EXPECT_EQ(ImportCoordsForm->CoordFldComboBox->currentIndex(), -1);
    EXPECT_EQ(ImportCoordsForm->LengthUnitComboBox->currentIndex(), 0);
    EXPECT_FALSE(ImportCoordsForm->LengthUnitComboBox->isVisibleTo(ImportCoordsForm));
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("You did not specify a coordinate field.");
    ModalDriver modal;
    modal.Expect("ImportCoordsForm", On<TImportCoordsForm>([](TImportCoordsForm* d) {
        d->OKBtn->click();  // refused: the dialog stays
        EXPECT_TRUE(d->isVisible());
        d->CoordFldComboBox->setCurrentIndex(1);
        d->OKBtn->click();
    }));
    f->ChangeColumnIndex(3);
    f->RB_Coords->click();
    const TImportColumnSpec& c = ImportWizard.ImportColumns[3];
    EXPECT_EQ(c.ColType, ImportColCoords);
    EXPECT_EQ(c.ItemID + "|" + c.GroupID + "|" + c.UnitID, "00002|00001|00022");
    EXPECT_EQ(c.ColDesc, "3 - " + ImportCoordsForm->CoordFldComboBox->itemText(1).trimmed() + " Coordinates ");
    EXPECT_EQ(Title(f, 3), "3 - CRDS");
    EXPECT_TRUE(f->SB_EditDesc->isVisibleTo(f));
    EXPECT_EQ(f->SB_EditDesc->toolTip(), "Edit coordinate descriptions");

    // The edit button presets the field from the record; Cancel keeps the record.
    modal.Expect("ImportCoordsForm", On<TImportCoordsForm>([](TImportCoordsForm* d) {
        EXPECT_EQ(d->CoordFldComboBox->currentIndex(), 1);
        d->CancelBtn->click();
    }));
    f->SB_EditDesc->click();
    EXPECT_EQ(ImportWizard.ImportColumns[3].ItemID, "00002");
    EXPECT_TRUE(f->RB_Coords->isChecked());

    // An empty length-unit table leaves no unit to choose.
    dlg.expectMessage("You did not specify the units for length.");
    modal.Expect("ImportCoordsForm", On<TImportCoordsForm>([](TImportCoordsForm* d) {
        d->LengthUnitComboBox->clear();
        d->LengthUnitComboBox->addItem("None");
        d->LengthUnitComboBox->setCurrentIndex(0);
        d->CoordFldComboBox->setCurrentIndex(0);
        d->OKBtn->click();
        EXPECT_TRUE(d->isVisible());
        d->CancelBtn->click();
    }));
    f->ChangeColumnIndex(2);
    f->RB_Coords->click();
    EXPECT_EQ(ImportWizard.ImportColumns[2].ColType, ImportColSkip);
    EXPECT_TRUE(f->RB_Skip->isChecked());
    f->hide();
}

TEST_F(ImportWizardTest, ConcentrationDialog)
{
    TImportForm3* f = ShowStep3(WriteImportFile("w.txt", "MW-1\t5\t7\t1\n"));
    QComboBox* rounds = ImportConcForm->RoundComboBox;
    ASSERT_EQ(rounds->count(), 3);
    EXPECT_EQ(rounds->itemText(0).trimmed(), "April 2000");
    EXPECT_EQ(rounds->itemText(2).trimmed(), "Winter 1999");
    EXPECT_EQ(ImportWizard.ImportRoundIDs, (std::vector<QString>{"", "00002", "00001", "00003"}));
    for (QComboBox* box : {ImportConcForm->ChemicalComboBox, rounds, ImportConcForm->ConcUnitComboBox})
        EXPECT_EQ(box->currentIndex(), -1);

    pd::ScriptedDialogs dlg;
    dlg.expectMessage("You did not specify a chemical.")
        .expectMessage("You did not specify the monitoring round.")
        .expectMessage("You did not specify the units for concentration.");
    ModalDriver modal;
    modal.Expect("ImportConcForm", On<TImportConcForm>([](TImportConcForm* d) {
        d->OKBtn->click();
        d->ChemicalComboBox->setCurrentIndex(1);
        d->OKBtn->click();
        d->RoundComboBox->setCurrentIndex(2);
        d->OKBtn->click();
        EXPECT_TRUE(d->isVisible());
        d->ConcUnitComboBox->setCurrentIndex(1);
        d->OKBtn->click();
    }));
    f->ChangeColumnIndex(2);
    f->RB_Conc->click();
    const TImportColumnSpec c = ImportWizard.ImportColumns[2];
    EXPECT_EQ(c.ColType, ImportColChem);
    EXPECT_EQ(c.ItemID + "|" + c.GroupID + "|" + c.UnitID, "00002|00003|00011");  // the third id in name order
    EXPECT_EQ(c.ColDesc, "2 - TCE (ug/L):   Winter 1999");
    EXPECT_EQ(f->ColumnDescEditBox->text(), "2 - TCE (ug/L):   Winter 1999");
    EXPECT_EQ(f->SB_EditDesc->toolTip(), "Edit chemical descriptions");

    // The edit button presets all three lists; OK without change rewrites the same record.
    modal.Expect("ImportConcForm", On<TImportConcForm>([](TImportConcForm* d) {
        EXPECT_EQ(d->ChemicalComboBox->currentIndex(), 1);
        EXPECT_EQ(d->RoundComboBox->currentIndex(), 2);
        EXPECT_EQ(d->ConcUnitComboBox->currentIndex(), 1);
        d->OKBtn->click();
    }));
    f->SB_EditDesc->click();
    const TImportColumnSpec again = ImportWizard.ImportColumns[2];
    EXPECT_EQ(again.ItemID + again.GroupID + again.UnitID + again.ColDesc, c.ItemID + c.GroupID + c.UnitID + c.ColDesc);

    // A new CHEM column keeps the last event and clears chemical and unit; the
    // same chemical and event may be given to two columns.
    modal.Expect("ImportConcForm", On<TImportConcForm>([](TImportConcForm* d) {
        EXPECT_EQ(d->ChemicalComboBox->currentIndex(), -1);
        EXPECT_EQ(d->RoundComboBox->currentIndex(), 2);
        EXPECT_EQ(d->ConcUnitComboBox->currentIndex(), -1);
        d->ChemicalComboBox->setCurrentIndex(1);
        d->ConcUnitComboBox->setCurrentIndex(0);
        d->OKBtn->click();
    }));
    f->ChangeColumnIndex(3);
    f->RB_Conc->click();
    EXPECT_EQ(ImportWizard.ImportColumns[3].ColDesc, "3 - TCE (mg/L):   Winter 1999");

    // Cancelling the coordinates dialog on a CHEM column keeps it CHEM.
    modal.Expect("ImportCoordsForm", On<TImportCoordsForm>([](TImportCoordsForm* d) { d->CancelBtn->click(); }));
    f->RB_Coords->click();
    EXPECT_EQ(ImportWizard.ImportColumns[3].ColType, ImportColChem);
    EXPECT_TRUE(f->RB_Conc->isChecked());
    // Cancelling the concentration dialog leaves a SKIP column SKIP.
    modal.Expect("ImportConcForm", On<TImportConcForm>([](TImportConcForm* d) { d->CancelBtn->click(); }));
    f->ChangeColumnIndex(4);
    f->RB_Conc->click();
    EXPECT_EQ(ImportWizard.ImportColumns[4].ColType, ImportColSkip);
    EXPECT_TRUE(f->RB_Skip->isChecked());
    f->hide();
}

TEST_F(ImportWizardTest, ConcentrationsNeedChemicalsAndEvents)
{
    TImportForm3* f = ShowStep3(WriteImportFile("w.txt", "MW-1\t5\n"));
    f->ChangeColumnIndex(2);
    struct Case {
        int chemicals, events;
        const char* message;
    };
    const Case cases[] = {
        {2, 0, "You must define at least one project monitoring event before importing chemical data."},
        {0, 3, "You must define the project chemical list before importing chemical data."},
        {0, 0, "You must define the project chemical list and monitoring events before importing chemical data."},
    };
    for (const Case& c : cases) {
        ChemicalCount = c.chemicals;
        ChemRoundCount = c.events;
        pd::ScriptedDialogs dlg;
        dlg.expectMessage(c.message);
        f->RB_Conc->click();
        EXPECT_TRUE(f->RB_Skip->isChecked());
        EXPECT_EQ(ImportWizard.ImportColumns[2].ColType, ImportColSkip);
    }
    f->hide();
}

// The review table typed into by keys alone: values go where they are typed,
// a refused value keeps its cell with the typed text.
TEST_F(ImportWizardTest, ReviewTableTypedByKeys)
{
    using namespace gridkeys;
    const QString path = WellsWithEastingAndTCE();
    pd::ScriptedDialogs dlg;
    ModalDriver modal;
    ExpectStepsToTheReview(modal);
    modal.Expect("ImportForm4", On<TImportForm4>([&](TImportForm4* f) {
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        TDbfGrid* grid = f->ImportTableDBGrid;
        ASSERT_TRUE(FocusReady(grid));
        grid->SetCurrentCell(0, 2);
        dlg.expectMessage("COLUMN 3:   abc is not a valid concentration value.");
        Enter("abc");
        dlg.verifyAndClear();
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 2));
        ASSERT_TRUE(grid->Editing());
        Press(Qt::Key_Escape);
        grid->SetCurrentCell(0, 1);
        Enter("6");
        Enter("1.5", Qt::Key_Tab);
        Enter("8", Qt::Key_Tab, Qt::ShiftModifier);
        Enter("9", Qt::Key_Escape);
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 1));
        EXPECT_TRUE(grid->hasFocus());
        f->NewStnOptionsComboBox->setCurrentIndex(1);
        f->ExecStatusForm = [](TImportStatusForm& s) {
            s.StartBtn->click();
            s.AcceptBtn->click();
            return s.result();
        };
        dlg.expectMessage("The table was imported successfully!");
        f->ImportBtn->click();
        f->ExecStatusForm = nullptr;
    }));
    RunImportWizard(path);
    EXPECT_EQ(modal.Pending(), 0u);
    dlg.verifyAndClear();
    EXPECT_EQ(Rows(proj, "CRD00001.dbf"), (std::vector<std::string>{"00001|6|", "00002|1.5|"}));
    EXPECT_EQ(Rows(proj, "RNC00001.dbf"),
              (std::vector<std::string>{"00001|00002|<0.02|00011", "00002|00002|8|00011"}));
}

// Return in a closed list of step 4 presses no button: the review keeps its
// rows, and the import stores every one of them.
TEST_F(ImportWizardTest, ReturnInTheReviewListsDeletesNoRow)
{
    using namespace gridkeys;
    const QString path = WellsWithEastingAndTCE("MW-1,1,1\r\nMW-2,2,2\r\nMW-3,3,3\r\nMW-4,4,4\r\n");
    pd::ScriptedDialogs dlg;
    ModalDriver modal;
    ExpectStepsToTheReview(modal);
    modal.Expect("ImportForm4", On<TImportForm4>([&](TImportForm4* f) {
        TDbfGrid* grid = f->ImportTableDBGrid;
        EXPECT_EQ(grid->RowCount(), 4);
        for (QComboBox* list : {f->NewStnOptionsComboBox, f->DuplicateOptionsComboBox, f->ColDescComboBox,
                                f->StationsListComboBox}) {
            EXPECT_TRUE(FocusReady(list));
            Press(Qt::Key_Return);
            EXPECT_EQ(grid->RowCount(), 4) << list->objectName().toStdString();
        }
        // "Add all", chosen by keys and confirmed with Return.
        EXPECT_TRUE(FocusReady(f->NewStnOptionsComboBox));
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        EXPECT_EQ(ImportWizard.NewStationOption, 2);
        EXPECT_EQ(grid->RowCount(), 4);
        f->ExecStatusForm = [](TImportStatusForm& s) {
            s.StartBtn->click();
            s.AcceptBtn->click();
            return s.result();
        };
        f->ImportBtn->click();
        f->ExecStatusForm = nullptr;
        if (f->isVisible()) { // not imported: leave without the question
            f->FormClose();
            f->done(ImportResultCancel);
        }
    }));
    dlg.expectMessage("The table was imported successfully!");
    RunImportWizard(path);
    EXPECT_EQ(modal.Pending(), 0u);
    dlg.verifyAndClear();
    EXPECT_EQ(Rows(proj, "CRD00001.dbf"),
              (std::vector<std::string>{"00001|1|", "00002|2|", "00003|3|", "00004|4|"}));
}

// The column dialogs open with the focus on their first list every time,
// also after the last opening ended on OK: what is typed there chooses, and
// OK takes it.
TEST_F(ImportWizardTest, ColumnDialogsOpenAtTheirFirstList)
{
    using namespace gridkeys;
    TImportForm3* f = ShowStep3(WriteImportFile("w.txt", "MW-1\t5\t7\t1\t2\n"));
    pd::ScriptedDialogs dlg;
    ModalDriver modal;
    // Waits for the focus to come to the first list by itself, types there
    // and presses the keys: Return on OK or in a list (OK is the default).
    const auto answer = [](QComboBox* first, const QString& typed, std::vector<Qt::Key> keys) {
        return [=](QWidget* w) {
            const auto press = [&] {
                ASSERT_TRUE(FocusReady(first, false));
                // A pause as a user's: letters typed at once search as one word.
                QTest::qWait(QApplication::keyboardInputInterval() + 100);
                Type(typed);
                for (Qt::Key key : keys)
                    Press(key);
            };
            press();
            if (auto* d = static_cast<QDialog*>(w); d->isVisible())
                d->done(2);
        };
    };
    using K = std::vector<Qt::Key>;
    TImportConcForm* conc = ImportConcForm;
    // Chemical, event, unit, Tab to OK, Return.
    modal.Expect("ImportConcForm",
                 answer(conc->ChemicalComboBox, "TCE", K{Qt::Key_Tab, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Down,
                                                         Qt::Key_Tab, Qt::Key_Return}));
    f->ChangeColumnIndex(2);
    f->RB_Conc->click();
    // The event is kept; the unit chosen, Return in its list.
    modal.Expect("ImportConcForm",
                 answer(conc->ChemicalComboBox, "Benzene", K{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return}));
    f->ChangeColumnIndex(3);
    f->RB_Conc->click();
    EXPECT_EQ(ImportWizard.ImportColumns[2].ColDesc, "2 - TCE (mg/L):   April 2000");
    EXPECT_EQ(ImportWizard.ImportColumns[3].ColDesc, "3 - Benzene (mg/L):   April 2000");

    QComboBox* field = ImportCoordsForm->CoordFldComboBox;
    ASSERT_EQ(field->count(), 2);
    const QString first = field->itemText(0).trimmed(), second = field->itemText(1).trimmed();
    ASSERT_NE(first.left(1), second.left(1));
    modal.Expect("ImportCoordsForm", answer(field, first.left(1), K{Qt::Key_Tab, Qt::Key_Return}));
    f->ChangeColumnIndex(4);
    f->RB_Coords->click();
    modal.Expect("ImportCoordsForm", answer(field, second.left(1), K{Qt::Key_Return}));
    f->ChangeColumnIndex(5);
    f->RB_Coords->click();
    EXPECT_EQ(ImportWizard.ImportColumns[4].ColDesc, "4 - " + first + " Coordinates ");
    EXPECT_EQ(ImportWizard.ImportColumns[5].ColDesc, "5 - " + second + " Coordinates ");
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
    f->hide();
}

namespace {

// Waits until the step is active and the widget has the focus.
void WaitForFocus(QWidget* window, QWidget* widget)
{
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    widget->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([widget] { return widget->hasFocus(); }));
}

// Tab, Shift+Tab, Ctrl+Tab and Ctrl+Shift+Tab each leave the preview grid
// (forward to Cancel) and keep its current cell.
void EveryTabLeavesThePreview(TImportStepForm* f)
{
    using namespace gridkeys;
    QAbstractItemView* grid = f->ImportFileStringGrid;
    const struct {
        Qt::KeyboardModifiers Modifiers;
        bool Forward;
    } keys[] = {{Qt::NoModifier, true},
                {Qt::ShiftModifier, false},
                {Qt::ControlModifier, true},
                {Qt::ControlModifier | Qt::ShiftModifier, false}};
    for (const auto& k : keys) {
        SCOPED_TRACE(int(k.Modifiers));
        ASSERT_NO_FATAL_FAILURE(WaitForFocus(f, grid));
        const QModelIndex at = grid->currentIndex();
        Press(Qt::Key_Tab, k.Modifiers);
        if (k.Forward) {
            EXPECT_EQ(QApplication::focusWidget(), f->CancelBtn);
        } else {
            EXPECT_TRUE(QApplication::focusWidget() != grid && f->isAncestorOf(QApplication::focusWidget()));
        }
        EXPECT_EQ(grid->currentIndex(), at);
    }
}

// Runs `keys` once the next modal window shows (a window opened from inside
// a driver's action).
void OnNextModal(std::function<void(QWidget*)> keys)
{
    QTimer::singleShot(0, [keys] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        keys(w);
    });
}

} // namespace

// The wizard by keys alone: each preview grid is left with Tab; step 3's
// column is chosen with the arrows in the grid and its kind with the radio
// buttons; Return presses the focused button; step 4 shows the current red
// cell's hint under the table.
TEST_F(ImportWizardTest, StepsByKeysAlone)
{
    using namespace gridkeys;
    const QString path = WriteImportFile("wells.csv", "MW-1,x\nMW-2,5\n");
    pd::ScriptedDialogs dlg;
    ModalDriver modal;
    auto next = [](TImportStepForm* f, int tabs) {
        ASSERT_NO_FATAL_FAILURE(WaitForFocus(f, f->ImportFileStringGrid));
        for (int i = 0; i < tabs; ++i)
            Press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), f->NextBtn);
        Press(Qt::Key_Return);
    };
    modal.Expect("ImportForm1", On<TImportForm1>([&](TImportForm1* f) {
        EveryTabLeavesThePreview(f);
        next(f, 2); // Cancel, then Next: Back is disabled
    }));
    modal.Expect("ImportForm2", On<TImportForm2>([&](TImportForm2* f) {
        EveryTabLeavesThePreview(f);
        next(f, 3);
    }));
    modal.Expect("ImportForm3", On<TImportForm3>([&](TImportForm3* f) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        ASSERT_TRUE(QTest::qWaitFor([f] { return f->NextBtn->hasFocus(); }));
        EveryTabLeavesThePreview(f);
        // Column 1: the stations. Up from "Skip" passes the kinds between.
        ASSERT_NO_FATAL_FAILURE(WaitForFocus(f, f->ImportFileStringGrid));
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), f->RB_Skip);
        OnNextModal([](QWidget* w) {
            EXPECT_EQ(w->objectName(), "ImportConcForm");
            Press(Qt::Key_Escape);
        });
        Press(Qt::Key_Up);
        EXPECT_TRUE(f->RB_Skip->isChecked());
        ASSERT_NO_FATAL_FAILURE(WaitForFocus(f, f->RB_Conc)); // back from the dialog
        Press(Qt::Key_Up);
        Press(Qt::Key_Up);
        ASSERT_EQ(QApplication::focusWidget(), f->RB_Stations);
        Press(Qt::Key_Space);
        EXPECT_EQ(ImportWizard.StationColumn, 1);
        // Column 2, chosen in the grid: a coordinate.
        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), f->ImportFileStringGrid);
        Press(Qt::Key_Right);
        EXPECT_EQ(f->CurrentColumn(), 2);
        EXPECT_TRUE(f->RB_Skip->isChecked());
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), f->RB_Stations);
        Press(Qt::Key_Down);
        ASSERT_EQ(QApplication::focusWidget(), f->RB_Coords);
        OnNextModal([](QWidget* w) {
            EXPECT_EQ(w->objectName(), "ImportCoordsForm");
            Press(Qt::Key_Down); // the first coordinate field
            Press(Qt::Key_Return);
        });
        Press(Qt::Key_Space);
        ASSERT_NO_FATAL_FAILURE(WaitForFocus(f, f->RB_Coords));
        EXPECT_EQ(ImportWizard.ImportColumns[2].ColType, ImportColCoords);
        EXPECT_EQ(Title(f, 2), "2 - CRDS");
        // Return on the edit button opens the dialog preset from the column.
        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), f->SB_EditDesc);
        bool preset = false;
        OnNextModal([&preset](QWidget* w) {
            preset = static_cast<TImportCoordsForm*>(w)->CoordFldComboBox->currentIndex() == 0;
            Press(Qt::Key_Escape);
        });
        Press(Qt::Key_Return);
        EXPECT_TRUE(preset);
        ASSERT_NO_FATAL_FAILURE(WaitForFocus(f, f->SB_EditDesc));
        for (int i = 0; i < 4; ++i) // the grid, Cancel, Back, Next
            Press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), f->NextBtn);
        Press(Qt::Key_Return);
    }));
    modal.Expect("ImportForm4", On<TImportForm4>([&](TImportForm4* f) {
        TDbfGrid* grid = f->ImportTableDBGrid;
        f->NewStnOptionsComboBox->setCurrentIndex(1); // "Add all": the stations' values count
        ASSERT_NO_FATAL_FAILURE(WaitForFocus(f, grid));
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 0));
        EXPECT_TRUE(f->CellHintLabel->isVisible());
        EXPECT_EQ(f->CellHintLabel->text(), "");
        Press(Qt::Key_Right); // MW-1's coordinate "x"
        const QString hint = grid->currentIndex().data(Qt::ToolTipRole).toString();
        EXPECT_FALSE(hint.isEmpty());
        EXPECT_EQ(f->CellHintLabel->text(), hint);
        SaveScreenshot(f, "ImportStep4Hint");
        Press(Qt::Key_Down);
        EXPECT_EQ(f->CellHintLabel->text(), "");
        f->CancelBtn->click();
    }));
    RunImportWizard(path);
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_TRUE(dlg.texts().isEmpty());
}

namespace {

using savefaults::FailAfterAReplace;

// The project's tables with their rows (the review table aside).
std::map<QString, std::vector<std::string>> ProjectTables(const QString& folder)
{
    std::map<QString, std::vector<std::string>> rows;
    for (const QFileInfo& fi : QDir(folder).entryInfoList({"*.dbf"}, QDir::Files))
        if (fi.fileName().compare("TEMPTABL.dbf", Qt::CaseInsensitive) != 0)
            rows[fi.fileName()] = Rows(folder, fi.fileName());
    return rows;
}

} // namespace

// Accept failing while its undo fails too: its message says that the save
// could not be undone. Import pressed again is refused with the earlier
// save's message, stores nothing and says no success. The recovery of the
// next Open puts the project back; then the import stores all.
TEST_F(ImportWizardTest, AnImportWhoseUndoFailsIsToldAndImportAgainIsRefused)
{
    const QString path = WellsWithEastingAndTCE();
    const auto before = ProjectTables(proj);
    const auto importAll = [&](ModalDriver& modal, const std::function<void(TImportForm4*)>& review) {
        ExpectStepsToTheReview(modal);
        modal.Expect("ImportForm4", On<TImportForm4>([review](TImportForm4* f) {
            f->NewStnOptionsComboBox->setCurrentIndex(1);
            review(f);
            f->ExecStatusForm = nullptr;
        }));
        RunImportWizard(path);
        EXPECT_EQ(modal.Pending(), 0u);
    };
    // The status window is driven by its buttons in place of its own loop.
    const auto startAndAccept = [](TImportStatusForm& s) {
        s.StartBtn->click();
        s.AcceptBtn->click();
        return s.result();
    };
    std::map<QString, std::vector<std::string>> mixed;
    pd::ScriptedDialogs rec(pd::ScriptedDialogs::Unscripted::Record);
    {
        ModalDriver modal;
        importAll(modal, [&](TImportForm4* f) {
            f->ExecStatusForm = [&](TImportStatusForm& s) {
                savefaults::Replaced = savefaults::Struck = false;
                pd::setDbfWriteFaultHook(FailAfterAReplace);
                const int result = startAndAccept(s);
                pd::setDbfWriteFaultHook(nullptr);
                return result;
            };
            QTest::mouseClick(f->ImportBtn, Qt::LeftButton);
            EXPECT_TRUE(savefaults::Struck);
            EXPECT_TRUE(f->isVisible());
            mixed = ProjectTables(proj);
            f->ExecStatusForm = startAndAccept;
            QTest::mouseClick(f->ImportBtn, Qt::LeftButton);
            EXPECT_TRUE(f->isVisible());
            QTest::mouseClick(f->CancelBtn, Qt::LeftButton);
        });
    }
    const QStringList shown = rec.texts();
    ASSERT_EQ(shown.size(), 2) << shown.join(" | ").toStdString();
    EXPECT_TRUE(savefaults::SaysTheSaveWasNotUndone(shown[0])) << shown[0].toStdString();
    EXPECT_TRUE(savefaults::RefusesOverAnUndoneSave(shown[1])) << shown[1].toStdString();
    EXPECT_NE(mixed, before);
    EXPECT_EQ(ProjectTables(proj), mixed);

    EXPECT_NO_THROW(pd::dbfRecoverFolder(proj.toStdString())); // what Open does first
    EXPECT_EQ(ProjectTables(proj), before);
    rec.clearCalls();
    {
        ModalDriver modal;
        importAll(modal, [&](TImportForm4* f) {
            f->ExecStatusForm = startAndAccept;
            QTest::mouseClick(f->ImportBtn, Qt::LeftButton);
        });
    }
    EXPECT_EQ(rec.texts(), QStringList{"The table was imported successfully!"});
    EXPECT_EQ(Rows(proj, "CRD00001.dbf"), (std::vector<std::string>{"00001|5|", "00002|0.5|"}));
}

// A shared folder with the sticky bit (mode 1777, as shared scratch folders
// are set up) whose tables belong to another user, who may write them but
// is the only one who may replace them there: this user's import is refused
// before anything changes. One message says whose table it is and which rule
// of the folder refuses it; the tables stay as they were, nothing is left in
// the folder, and nothing keeps the next Open from opening the project. As
// root the tables are root's and the importing user is nobody.
TEST_F(ImportWizardTest, AnImportOverAnotherUsersTablesInAStickyFolderIsRefusedBeforeAnyChange)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root and user nobody to import as another user";
    WellsWithEastingAndTCE();
    // The project, program and temporary folders where nobody reaches them.
    const QString reach = QString::fromStdString(pdtest::reachableFolder("import_sticky").string());
    const QString shared = reach + "/proj", tmp = reach + "/tmp";
    for (const QString& d : {shared, tmp, reach + "/prog"})
        ASSERT_TRUE(QDir().mkpath(d)) << d.toStdString();
    for (const auto& [from, to] : {std::pair{proj, shared}, std::pair{prog, reach + "/prog"}})
        for (const QFileInfo& fi : QDir(from).entryInfoList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fi.filePath(), to + "/" + fi.fileName())) << fi.fileName().toStdString();
    for (const QString& d : {shared, tmp})
        ASSERT_EQ(::chmod(QFile::encodeName(d).constData(), 01777), 0);
    for (const QFileInfo& fi : QDir(shared).entryInfoList(QDir::Files))
        ASSERT_EQ(::chmod(QFile::encodeName(fi.filePath()).constData(), 0666), 0) << fi.fileName().toStdString();
    proj = shared;
    prog = reach + "/prog";
    pd::setProgramFolderOverride(prog);
    ProjectFileName = proj + "/Site.prj";
    const auto before = ProjectTables(proj);

    // The pool's threads do not live on in the child: its painting would wait
    // for them for ever. Emptied, the pool makes threads of the child's own.
    QThreadPool::globalInstance()->waitForDone();
    const pid_t child = pdtest::forkChild([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(77);
        ::alarm(120); // a child that hangs ends, and the test fails saying so
        qputenv("TMPDIR", QFile::encodeName(tmp));
        pd::ScriptedDialogs rec(pd::ScriptedDialogs::Unscripted::Record);
        ModalDriver modal;
        ExpectStepsToTheReview(modal);
        modal.Expect("ImportForm4", On<TImportForm4>([](TImportForm4* f) {
            f->NewStnOptionsComboBox->setCurrentIndex(1);
            // The status window is driven by its buttons in place of its own loop.
            f->ExecStatusForm = [](TImportStatusForm& s) {
                s.StartBtn->click();
                s.AcceptBtn->click();
                return s.result();
            };
            QTest::mouseClick(f->ImportBtn, Qt::LeftButton);
            EXPECT_TRUE(f->isVisible());
            f->ExecStatusForm = nullptr;
            QTest::mouseClick(f->CancelBtn, Qt::LeftButton);
        }));
        RunImportWizard(proj + "/wells.csv");
        EXPECT_EQ(modal.Pending(), 0u);
        EXPECT_EQ(rec.texts(), QStringList{"STATIONS.dbf: the save was refused: STATIONS.dbf is user root's, and in its "
                                           "folder (mode 1777, sticky) only a file's owner may replace or remove "
                                           "it"});
        EXPECT_EQ(pd::dbfUnfinishedCommits(proj.toStdString()), 0);
        EXPECT_NO_THROW(pd::dbfRecoverFolder(proj.toStdString())); // what Open does first
    });
    const std::string ended = pdtest::waitChild(child);
    if (ended == "exit 77")
        GTEST_SKIP() << "privileges cannot be dropped here";
    EXPECT_EQ(ended, "exit 0");
    EXPECT_EQ(ProjectTables(proj), before);
    EXPECT_EQ(QDir(proj).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}
