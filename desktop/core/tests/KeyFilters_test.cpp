// Return in a dialog: a box, list or check box presses only the button the
// window marks as its default (none without one), however the buttons were
// made and whenever they were added; a focused button is pressed itself.
#include "../../testsupport/ReturnKeys.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A box, a list and a check box above "Delete", "Cancel" and "OK", made as
// plain Qt buttons: Delete comes first after the controls.
struct TFixtureDialog {
    std::unique_ptr<QDialog> dialog = std::make_unique<QDialog>();
    QHBoxLayout* buttons = nullptr;
    QPushButton *Delete = nullptr, *Cancel = nullptr, *OK = nullptr;

    explicit TFixtureDialog(bool markOK)
    {
        QDialog* d = dialog.get();
        d->setObjectName("FixtureDialog");
        auto* v = new QVBoxLayout(d);
        auto* list = new QComboBox(d);
        list->setObjectName("List");
        list->addItems({"one", "two"});
        v->addWidget(list);
        auto* box = new QLineEdit(d);
        box->setObjectName("Box");
        v->addWidget(box);
        auto* check = new QCheckBox("Check", d);
        check->setObjectName("Check");
        v->addWidget(check);
        buttons = new QHBoxLayout;
        v->addLayout(buttons);
        Delete = Button("Delete");
        Cancel = Button("Cancel");
        OK = Button("OK");
        if (markOK)
            OK->setDefault(true);
    }
    QPushButton* Button(const char* name)
    {
        auto* b = new QPushButton(name, dialog.get());
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    }
};

} // namespace

TEST(ReturnInDialogs, PressesOnlyTheMarkedDefault)
{
    for (const bool markOK : {false, true}) {
        SCOPED_TRACE(markOK ? "OK marked" : "no default");
        TFixtureDialog f(markOK);
        int presses = 0;
        EXPECT_EQ(returnkeys::WrongReturnPresses(f.dialog.get(), markOK ? "OK" : "", &presses), QStringList());
        EXPECT_EQ(presses, markOK ? 3 : 0);
        for (QPushButton* b : {f.Delete, f.Cancel, f.OK})
            EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
        EXPECT_EQ(f.OK->isDefault(), markOK);
    }
}

// Buttons added after the first showing: one shown with the dialog, one
// hidden then and shown later.
TEST(ReturnInDialogs, ButtonsAddedLaterAreNoDefaultEither)
{
    TFixtureDialog f(false);
    f.dialog->show();
    f.dialog->hide();
    QPushButton* remove = f.Button("Remove");
    QPushButton* restore = f.Button("Restore");
    restore->hide();
    f.dialog->show();
    restore->show();
    EXPECT_EQ(returnkeys::WrongReturnPresses(f.dialog.get(), ""), QStringList());
    EXPECT_FALSE(remove->autoDefault() || restore->autoDefault() || remove->isDefault() || restore->isDefault());
}

TEST(ReturnInDialogs, FocusedButtonIsPressed)
{
    for (const bool markOK : {false, true}) {
        SCOPED_TRACE(markOK ? "OK marked" : "no default");
        TFixtureDialog f(markOK);
        QStringList clicked;
        for (QPushButton* b : {f.Delete, f.Cancel, f.OK})
            QObject::connect(b, &QPushButton::clicked, [b, &clicked] { clicked << b->objectName(); });
        f.dialog->show();
        for (QPushButton* b : {f.Delete, f.Cancel}) {
            ASSERT_TRUE(gridkeys::FocusReady(b));
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
                gridkeys::Press(key);
        }
        EXPECT_EQ(clicked, QStringList({"Delete", "Delete", "Cancel", "Cancel"}));
    }
}
