#include "DxfPenID.h"

#include "DiagramTestSupport.h"

#include "../../testsupport/GridKeys.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace diagram_test;

namespace {

// Two series, the first with symbols for "Measured" and "Non-Detect".
class DxfPenIDTest : public DiagramTest {
protected:
    void SetUp() override
    {
        DiagramTest::SetUp();
        if (IsSkipped())
            return;
        PropertyFileName = proj + "/site.krd";
        NumDiagramAxes = 3;
        NumDiagramSeries = 2;
        for (int s = 1; s <= 2; ++s) {
            SeriesSpecs[s] = TSeriesSpec{};
            SeriesSpecs[s].SeriesName = QStringLiteral("Round %1 ").arg(s);
            SeriesSpecs[s].PenID = s;
        }
        SeriesSpecs[1].Symbols[1].Shape = 1;
        SeriesSpecs[1].Symbols[1].PenID = 7;
        SeriesSpecs[1].Symbols[2].Shape = 2;
        for (int i = 1; i <= 3; ++i)
            AxisSpecs[i].PenID = i;
        PropertiesModified = false;
    }
};

} // namespace

TEST_F(DxfPenIDTest, RowsAndCopyBack)
{
    const QStringList items = DxfPenItemDescriptions();
    EXPECT_EQ(items, (QStringList{"Monitoring station labels", "Axis chemical labels", "Axis values", "Axis lines",
                                  "SERIES LINE:  Round 1", "SERIES SYMBOL (Measured):  Round 1",
                                  "SERIES SYMBOL (Non-Detect):  Round 1", "SERIES LINE:  Round 2"}));

    TDxfPenIDForm form;
    ASSERT_TRUE(form.FormShow());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("DXF Pen Allocation (site.krd)"));
    ASSERT_EQ(form.DxfPenDBGrid->RowCount(), 8);
    EXPECT_EQ(form.DxfPenDBGrid->CellText(4, "PEN_ID"), "1");
    EXPECT_EQ(form.DxfPenDBGrid->CellText(5, "PEN_ID"), "7");

    // Insert and delete are refused.
    dlg->expectMessage("You cannot insert records into this table.")
        .expectMessage("You cannot delete records from this table.");
    EXPECT_FALSE(form.DxfPenDBGrid->InsertRow());
    EXPECT_FALSE(form.DxfPenDBGrid->DeleteRow());
    dlg->verifyAndClear();
    EXPECT_EQ(form.DxfPenDBGrid->RowCount(), 8);

    // A series line pen beyond 15 is refused; other rows take any pen.
    dlg->expectMessage("A series line pen must be between 0 and 15.");
    EXPECT_FALSE(form.DxfPenDBGrid->SetCell(7, "PEN_ID", "16"));
    dlg->verifyAndClear();
    EXPECT_TRUE(form.DxfPenDBGrid->SetCell(5, "PEN_ID", "200"));
    EXPECT_TRUE(form.DxfPenDBGrid->SetCell(3, "PEN_ID", "3"));
    EXPECT_EQ(form.StatusBar->currentMessage(), "Modified");

    form.OKBtnClick();
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(AxisSpecs[i].PenID, 3) << i;
    EXPECT_EQ(SeriesSpecs[1].Symbols[1].PenID, 200);
    EXPECT_EQ(SeriesSpecs[2].PenID, 2);
    EXPECT_TRUE(PropertiesModified);
}

// Pens typed by keys alone: Enter and Tab move down the one editable column,
// Shift+Tab back up, Escape abandons; a refused pen keeps its cell.
TEST_F(DxfPenIDTest, PensTypedByKeys)
{
    using namespace gridkeys;
    TDxfPenIDForm form;
    ASSERT_TRUE(form.FormShow());
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TDbfGrid* grid = form.DxfPenDBGrid;
    ASSERT_TRUE(FocusReady(grid));
    grid->SetCurrentCell(4, 0); // the series rows
    Enter("5");
    Enter("6", Qt::Key_Tab); // the read-only item column is passed over
    Enter("7", Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(grid->currentIndex().row(), 5);
    Enter("9", Qt::Key_Escape);
    grid->SetCurrentCell(7, 0);
    dlg->expectMessage("A series line pen must be between 0 and 15.");
    Enter("16");
    dlg->verifyAndClear();
    EXPECT_EQ(grid->currentIndex().row(), 7);
    ASSERT_TRUE(grid->Editing());
    Press(Qt::Key_Escape);
    EXPECT_TRUE(grid->hasFocus());
    form.OKBtnClick();
    EXPECT_EQ(SeriesSpecs[1].PenID, 5);
    EXPECT_EQ(SeriesSpecs[1].Symbols[1].PenID, 6);
    EXPECT_EQ(SeriesSpecs[1].Symbols[2].PenID, 7);
    EXPECT_EQ(SeriesSpecs[2].PenID, 2);
}

TEST_F(DxfPenIDTest, CancelChangesNothing)
{
    TDxfPenIDForm form;
    ASSERT_TRUE(form.FormShow());
    EXPECT_TRUE(form.DxfPenDBGrid->SetCell(0, "PEN_ID", "9"));
    EXPECT_TRUE(form.DxfPenDBGrid->SetCell(3, "PEN_ID", "9"));
    form.CancelBtnClick();
    EXPECT_EQ(StationLabelPenID, 0);
    EXPECT_EQ(AxisSpecs[2].PenID, 2);
    EXPECT_FALSE(PropertiesModified);
}

TEST_F(DxfPenIDTest, ApplyToAll)
{
    TDxfPenIDForm form;
    ASSERT_TRUE(form.FormShow());
    form.DefaultPenIDEditBox->setText("x");
    dlg->expectMessage("The Default Pen No. must be a valid integer value.");
    EXPECT_FALSE(form.ApplyBtnClick());
    dlg->verifyAndClear();
    form.DefaultPenIDEditBox->setText("4");
    EXPECT_TRUE(form.ApplyBtnClick());
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(form.DxfPenDBGrid->CellText(r, "PEN_ID"), "4") << r;
    form.DefaultPenIDEditBox->setText("20");
    dlg->expectMessage("A series line pen must be between 0 and 15.");
    EXPECT_FALSE(form.ApplyBtnClick());
    dlg->verifyAndClear();
    form.OKBtnClick();
    EXPECT_EQ(SeriesSpecs[1].PenID, 4);
    EXPECT_EQ(AxisSpecs[3].PenID, 20);  // rows before the refused one took it

    // A screenshot of the dialog (kept for review).
    TDxfPenIDForm shown;
    ASSERT_TRUE(shown.FormShow());
    shown.show();
    const QImage shot = shown.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QCoreApplication::applicationDirPath() + "/DxfPenIDForm.png");
    shown.CancelBtnClick();
}

TEST_F(DxfPenIDTest, DefaultPenBoxChecksTypingAndLeaving)
{
    DefaultPenID = 5;
    TDxfPenIDForm form;
    ASSERT_TRUE(form.FormShow());
    form.show();
    QApplication::setActiveWindow(&form);
    QLineEdit* box = form.DefaultPenIDEditBox;
    ASSERT_TRUE(gridkeys::FocusReady(box));
    const QString refused = "The default Pen No. must be a valid integer value.";

    // Typing: a letter is refused at once and the text on entering goes back.
    box->selectAll();
    dlg->expectMessage(refused);
    QTest::keyClicks(box, "1x");
    dlg->verifyAndClear();
    dlg->clearCalls();
    EXPECT_EQ(box->text(), "5");
    EXPECT_TRUE(box->hasFocus());
    // Digits and an emptied box are fine while typing.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "");
    EXPECT_TRUE(dlg->calls().empty());

    // Leaving the emptied box is refused; the box keeps the focus.
    dlg->expectMessage(refused);
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
    dlg->verifyAndClear();
    dlg->clearCalls();
    EXPECT_TRUE(box->hasFocus());

    // A click on Apply with the box empty: Apply's own message, once.
    dlg->expectMessage("The Default Pen No. must be a valid integer value.");
    QTest::mouseClick(form.ApplyBtn, Qt::LeftButton);
    QApplication::processEvents();
    dlg->verifyAndClear();
    dlg->clearCalls();
    EXPECT_TRUE(box->hasFocus());

    // An integer leaves the box and applies.
    QTest::keyClicks(box, "12");
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(dlg->calls().empty());
    EXPECT_FALSE(box->hasFocus());
    QTest::mouseClick(form.ApplyBtn, Qt::LeftButton);
    EXPECT_EQ(form.DxfPenDBGrid->CellText(0, "PEN_ID"), "12");
    form.CancelBtnClick();
}
