/*
 * Tests the axes list dialog, which edits a working copy of the axes (TempAxisSpecs,
 * TempAxisCount, TempCurrentAxis, TempRefAxis) and copies it into the property set only on OK.
 * FourAxes opens the example set, replaces its axes with four at known angles and shows the dialog
 * on them. Each test then calls the button handlers directly and reads the working copy. Expected
 * messages are registered on the silent dialogs before the call that raises them.
 */
#include "PropertyFormTestSupport.h"

#include "AxesListForm.h"

#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace diagram_test;

namespace {

// Rounds to six decimals so that a radian round trip compares exactly; 3π/2 radians gives 270, not
// 269.99999999999997.
double Degrees(double radians)
{
    return std::round(radians * 180 / kPi * 1e6) / 1e6;
}
} // namespace

class AxesListTest : public PropertyFormTest {
protected:
    TAxesListForm* D = nullptr;
    // Four axes at 180, 90, 0 and 270 degrees, the dialog shown on them.
    void FourAxes()
    {
        OpenExampleSet();
        NumDiagramAxes = 4;
        SetDefaultAxisSpec(4, AxisSpecs);
        const double deg[] = {180, 90, 0, 270};
        for (int a = 1; a <= 4; ++a)
            AxisSpecs[a].Angle = deg[a - 1] * kPi / 180;
        D = AxesListForm();
        D->FormShow(W()->NewChemComboBox);
    }
    std::vector<double> TempAngles() const
    {
        std::vector<double> v;
        for (int a = 1; a <= D->TempAxisCount; ++a)
            v.push_back(Degrees(TempAxisSpecs[a].Angle));
        return v;
    }
};

TEST_F(AxesListTest, InsertAfterRespreadsFromTheFirstAngle)
{
    FourAxes();
    EXPECT_EQ(D->FirstAngleEditBox->text(), "180");
    EXPECT_EQ(D->AxisComboBox->itemText(0), "PCE");
    D->TempCurrentAxis = 2;
    D->InsertAfterClick();
    EXPECT_EQ(D->TempAxisCount, 5);
    // Inserting after axis 2 puts the new axis at place 3 and makes it current.
    EXPECT_EQ(D->TempCurrentAxis, 3);
    // Five axes are spread 360/5 = 72 degrees apart, decreasing from the first angle: 180, 108,
    // 36, then -36 wrapped to 324, then 252.
    EXPECT_EQ(TempAngles(), (std::vector<double>{180, 108, 36, 324, 252}));
    const TAxisSpec& n = TempAxisSpecs[3];
    EXPECT_EQ(n.AxisTitle, "Axis No. 3");
    EXPECT_EQ(n.ChemID, "00000");
    EXPECT_DOUBLE_EQ(n.EndValue, 10.0);
    // The new axis spans 0 to 10, split into the default number of intervals.
    EXPECT_DOUBLE_EQ(n.MajorUnit, 10.0 / DefaultAxisIntervalCount);
    EXPECT_EQ(TempAxisSpecs[4].AxisTitle, "Axis No. 4");
    EXPECT_EQ(D->NumAxesEditBox->text(), "5");
    // Insert before the reference moves it on.
    D->TempRefAxis = 2;
    D->TempCurrentAxis = 1;
    D->InsertBeforeClick();
    // The reference index follows its axis: inserting at place 1 moves reference 2 to 3, and PCE
    // moves from place 1 to place 2.
    EXPECT_EQ(D->TempRefAxis, 3);
    EXPECT_EQ(TempAxisSpecs[2].AxisName, "PCE");
    EXPECT_EQ(D->TempAxisCount, 6);
    // Nothing reaches the set before OK.
    EXPECT_EQ(NumDiagramAxes, 4);
    // Cancelling discards the working copy, so the second axis keeps its 90 degrees.
    D->reject();
    EXPECT_EQ(NumDiagramAxes, 4);
    EXPECT_DOUBLE_EQ(Degrees(AxisSpecs[2].Angle), 90);
}

TEST_F(AxesListTest, NewAxisTicksFollowItsShowFlags)
{
    FourAxes();
    // The last axis: major ticks hidden, minor ticks shown.
    AxisSpecs[4].ShowMajorTicks = false;
    AxisSpecs[4].MajorTickLength = -10;
    AxisSpecs[4].ShowMinorTicks = true;
    AxisSpecs[4].MinorTickLength = 5;
    // Shown again so the working copy picks up the changed last axis.
    D->FormShow(W()->NewChemComboBox);
    D->AppendClick();
    const TAxisSpec& n = TempAxisSpecs[5];
    EXPECT_TRUE(n.ShowMajorTicks);
    // The new axis inverts the last axis's tick flags and negates both lengths.
    EXPECT_DOUBLE_EQ(n.MajorTickLength, 10);
    EXPECT_FALSE(n.ShowMinorTicks);
    EXPECT_DOUBLE_EQ(n.MinorTickLength, -5);
    D->reject();
}

TEST_F(AxesListTest, DeleteKeepsAtLeastOneAxisAndMovesTheReference)
{
    FourAxes();
    D->TempRefAxis = 3;
    D->TempCurrentAxis = 3;
    D->DeleteClick();
    // Deleting the reference axis itself sends the reference back to axis 1.
    EXPECT_EQ(D->TempRefAxis, 1);
    EXPECT_EQ(D->TempAxisCount, 3);
    D->TempRefAxis = 3;
    D->TempCurrentAxis = 1;
    D->DeleteClick();
    // Deleting an axis below the reference shifts the reference down by one, from 3 to 2; the
    // moved axis takes the title of its new place.
    EXPECT_EQ(D->TempRefAxis, 2);
    EXPECT_EQ(TempAxisSpecs[1].AxisName, "Iron(II)");
    EXPECT_EQ(TempAxisSpecs[1].AxisTitle, "Axis No. 1");
    D->TempCurrentAxis = 2;
    D->DeleteClick();
    // Removing the current last axis leaves one axis, which becomes current.
    EXPECT_EQ(D->TempCurrentAxis, 1);
    dlg->expectMessage("You must keep at least one axis.");
    D->DeleteClick();
    dlg->verifyAndClear();
    EXPECT_EQ(D->TempAxisCount, 1);
}

TEST_F(AxesListTest, LimitsAndBadAngles)
{
    FourAxes();
    // Sixteen appends take the four axes up to the limit of 20.
    for (int k = 4; k < 20; ++k)
        D->AppendClick();
    EXPECT_EQ(D->TempAxisCount, 20);
    dlg->expectMessage("A radial diagram can have at most 20 axes.");
    D->AppendClick();
    // Insert is refused at the limit with the same message as append.
    dlg->expectMessage("A radial diagram can have at most 20 axes.");
    D->InsertBeforeClick();
    dlg->verifyAndClear();
    EXPECT_EQ(D->TempAxisCount, 20);

    D->FirstAngleEditBox->setText("abc");
    dlg->expectMessage("abc is not a valid number.");
    EXPECT_FALSE(D->ApplyFirstAngle());
    dlg->expectMessage("You must enter a valid number in this box.");
    D->FirstAngleEditBox->setText(" ");
    EXPECT_FALSE(D->ApplyFirstAngle());
    dlg->verifyAndClear();
    // Neither a bad text nor a blank text changes the first angle, and the box is put back to 180.
    EXPECT_EQ(D->FirstAngleEditBox->text(), "180");
    D->FirstAngleEditBox->setText("-90");
    // -90 is normalized to 270, both in the spec and in the box.
    EXPECT_TRUE(D->ApplyFirstAngle());
    EXPECT_EQ(Degrees(TempAxisSpecs[1].Angle), 270);
    EXPECT_EQ(D->FirstAngleEditBox->text(), "270");
}

TEST_F(AxesListTest, OkGivesAChosenChemicalAFreshRange)
{
    FourAxes();
    AxisSpecs[2].StartValue = 3;
    AxisSpecs[2].EndValue = 7;
    D->FormShow(W()->NewChemComboBox);
    D->TempCurrentAxis = 1;
    const int tce = D->NewChemComboBox->findText("TCE");
    ASSERT_GE(tce, 0);
    D->NewChemComboBox->setCurrentIndex(tce);
    // setCurrentIndex does not emit activated, the user-pick signal, so the test emits it itself.
    emit D->NewChemComboBox->activated(tce);
    EXPECT_EQ(D->AxisComboBox->itemText(0), "TCE");
    D->TempCurrentAxis = 3;
    D->OKBtnClick();
    EXPECT_EQ(AxisSpecs[1].AxisName, "TCE");
    // AxisChemIDs is read one-based here, so combo index tce maps to entry tce + 1.
    EXPECT_EQ(AxisSpecs[1].ChemID, AxisChemIDs[tce + 1]);
    EXPECT_GT(AxisSpecs[1].EndValue, 10.0); // from the project's TCE values
    // Axis 2's chemical is unchanged, so its custom range of 3 to 7 survives OK.
    EXPECT_DOUBLE_EQ(AxisSpecs[2].StartValue, 3.0);
    EXPECT_DOUBLE_EQ(AxisSpecs[2].EndValue, 7.0);
    EXPECT_EQ(CurrentAxis, 3);
    EXPECT_TRUE(PropertiesModified);
}

TEST_F(AxesListTest, PictureClickAndTheWindowsButton)
{
    FourAxes();
    D->resize(640, 400);
    D->show();
    QApplication::processEvents();
    // Forces the paint now, before the picture clicks and the grab.
    D->PaintBox->repaint();
    // Straight down from the centre: axis 4 (270 degrees).
    D->PictureClick(D->Centre + QPoint(0, 40));
    EXPECT_EQ(D->TempCurrentAxis, 4);
    EXPECT_EQ(D->AxisComboBox->currentIndex(), 3);
    // Left of the centre is 180 degrees, which is axis 1.
    D->PictureClick(D->Centre + QPoint(-40, 0));
    EXPECT_EQ(D->TempCurrentAxis, 1);
    const QImage pic = D->PaintBox->grab().toImage();
    EXPECT_GT(CountColor(pic, qRgb(255, 0, 0)), 20);
    EXPECT_GT(CountColor(pic, qRgb(0, 0, 128)), 20);
    Screenshot(D, "axes_list_dialog");
    D->hide();

    // Through the property window: Cancel leaves the set, OK refreshes the pages.
    const TAxisSpecs before = AxisSpecs;
    // exec blocks inside the click, so a zero-delay timer drives the modal dialog from within its
    // own event loop.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TAxesListForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->AppendBtn->click();
        d->CancelBtn->click();
    });
    // The Cancel run: the appended axis never reaches the set.
    W()->SB_AxesList[2]->click();
    EXPECT_EQ(NumDiagramAxes, 4);
    EXPECT_EQ(AxisSpecs[4].AxisTitle, before[4].AxisTitle);
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TAxesListForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->AppendBtn->click();
        d->OKBtn->click();
    });
    W()->SB_AxesList[0]->click();
    EXPECT_EQ(NumDiagramAxes, 5);
    EXPECT_EQ(W()->NumAxesEditBoxes[3]->text(), "5");
    EXPECT_EQ(W()->AxisComboBoxes[0]->count(), 5);
    // The fifth axis appended before OK becomes the selected entry on the property page.
    EXPECT_EQ(W()->AxisComboBoxes[0]->currentIndex(), 4);
    EXPECT_TRUE(PropertiesModified);
}
