/*
 * Edits which entries of a group's item list belong to the current group and, for an ordered
 * group, their order. It then writes the member table and the association lists in one commit.
 * TGrpItemsEditor is the model: Items follows the list table's rows, and SrcMap and DestMap map
 * each visible line back to an Items index. Every transfer rebuilds membership and positions
 * through DefineSelectionsFieldBasedOnListBoxItems. TProjTemplateItemsForm is the view: each user
 * action reads the chooser's selections into Items, calls one editor method, and then redraws both
 * lists. Execute loads data through DefineItemListArrays before the modal run, OK saves through
 * OKBtnClick, and the table and field names come from the shared GrpState.
 */
#include "ProjTemplateItems.h"

#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProjGroupings.h"
#include "ProjectUtils.h"
#include "TwoListChooser.h"
#include "ProjectLock.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

TProjTemplateItemsForm* ProjTemplateItemsForm = nullptr;

namespace {

bool NoEntry()
{
    // When the current group id is 00000, DefineItemListArrays and OKBtnClick both return true
    // without opening a table.
    return GrpState().CurrentGrpID.trimmed() == QLatin1String("00000");
}

QString ItemTableName()
{
    const TGrpState& g = GrpState();
    // The member table is the prefix plus the trimmed id. For example, prefix X and id 00007 give
    // X00007.dbf.
    return g.GrpItemPrefix + g.CurrentGrpID.trimmed() + QStringLiteral(".dbf");
}

} // namespace

// ---------------------------------------------------------------- opening

bool TGrpItemsEditor::DefineItemListArrays()
{
    Items.clear();
    SrcMap.clear();
    DestMap.clear();
    if (NoEntry())
        return true;
    const TGrpState& g = GrpState();
    std::map<QString, int> stored; // member id (upper case) -> ORDER_FLD
    {
        pd::DbfTable t;
        // An ordered group is read through ByOrder, so its rows arrive in stored order. An
        // unordered group is read through the item-id tag.
        if (!OpenTableInProject(t, ItemTableName(), ordered_ ? QStringLiteral("ByOrder") : g.ItemIDTag(), ordered_))
            return false;
        if (ordered_) {
            // ORDER_FLD renumbered 1, 2, 3 ... in its own order, written at once.
            std::vector<std::vector<std::string>> rows;
            // Every field of every row is copied as text first, because all rows are deleted below
            // before being appended again.
            for (t.first(); !t.eof(); t.next()) {
                std::vector<std::string> r;
                for (const pd::DbfFieldDef& f : t.fields())
                    r.push_back(t.getString(f.name));
                rows.push_back(std::move(r));
            }
            t.first();
            // The loop ends only once the table is empty, with each deletion leaving the cursor on
            // the next row.
            while (!t.eof())
                t.deleteRecord();
            int order = 0;
            for (const auto& r : rows) {
                t.append();
                // Empty values are not set, so those fields keep the appended row's blank value.
                // ORDER_FLD is always overwritten; for example, stored orders 2, 5, 9 become 1, 2,
                // 3.
                for (size_t i = 0; i < r.size(); ++i)
                    if (!r[i].empty())
                        t.setString(t.fields()[i].name, r[i]);
                t.setInt("ORDER_FLD", ++order);
                t.post();
            }
            try {
                t.applyUpdates();
            } catch (const pd::DbfError& e) {
                // Refused (a full disk, a save not undone): the window does not open.
                t.close();
                ShowMessage(QString::fromStdString(e.what()));
                return false;
            }
        }
        for (t.first(); !t.eof(); t.next()) {
            const QString id = FieldTextTrimmed(t, g.ItemField()).toUpper();
            // The first row read for each upper-cased id wins, so a repeated member keeps the
            // position of its first row.
            if (!stored.count(id))
                stored[id] = ordered_ ? t.getInt("ORDER_FLD") : 0;
        }
        t.close();
    }
    pd::DbfTable list;
    if (!OpenTableInProject(list, g.GrpListFile, g.ListNameTag(), false))
        return false;
    // A list table with more than MaxGrpItems rows is refused as a whole. TypeIndex 1 calls the
    // items chemicals, and any other value calls them stations.
    if (list.recordCount() > MaxGrpItems) {
        ShowMessage(QStringLiteral("The member editor lists at most %1 %2; this project has %3.")
                        .arg(MaxGrpItems)
                        .arg(g.TypeIndex == 1 ? QStringLiteral("chemicals") : QStringLiteral("stations"))
                        .arg(list.recordCount()));
        list.close();
        return false;
    }
    for (list.first(); !list.eof(); list.next()) {
        TItem item;
        item.ID = FieldTextTrimmed(list, g.GrpListIDField);
        item.Name = FieldTextTrimmed(list, g.GrpNameField);
        // Membership is matched case-insensitively through the upper-cased key. Member ids that
        // are absent from the list table are dropped from Items.
        const auto it = stored.find(item.ID.toUpper());
        // WasMember records the state at load, so OK knows which association lists must change.
        item.IsMember = item.WasMember = it != stored.end();
        item.Position = item.IsMember ? it->second : 0;
        Items.push_back(item);
    }
    list.close();
    // Members keep their stored order, numbered from 1 without gaps.
    std::vector<int> members;
    for (size_t d = 0; d < Items.size(); ++d)
        if (Items[d].IsMember)
            members.push_back(int(d));
    // The stable sort keeps list-table order among equal positions, so an unordered group, where
    // every position is 0, keeps its members in list order. For example, positions 3, 1, 2 on A,
    // B, C give B, C, A, renumbered 1, 2, 3.
    std::stable_sort(members.begin(), members.end(),
                     [&](int a, int b) { return Items[size_t(a)].Position < Items[size_t(b)].Position; });
    DefineSelectionsFieldBasedOnListBoxItems(members);
    return true;
}

// ---------------------------------------------------------------- lists

void TGrpItemsEditor::FillSrcDestListBoxes()
{
    // Both maps are rebuilt in list-table order. An unsorted ordered group then orders DestMap by
    // Position. A sorted one keeps list order and renumbers Position to match it, so turning Sort
    // off later starts from that order.
    SrcMap.clear();
    DestMap.clear();
    for (size_t d = 0; d < Items.size(); ++d)
        (Items[d].IsMember ? DestMap : SrcMap).push_back(int(d));
    if (ordered_ && !Sorted)
        std::stable_sort(DestMap.begin(), DestMap.end(),
                         [&](int a, int b) { return Items[size_t(a)].Position < Items[size_t(b)].Position; });
    else if (ordered_)
        for (size_t j = 0; j < DestMap.size(); ++j)
            Items[size_t(DestMap[j])].Position = int(j) + 1;
}

QStringList TGrpItemsEditor::SrcLines() const
{
    QStringList lines;
    for (int d : SrcMap)
        lines << Items[size_t(d)].Name;
    return lines;
}

QStringList TGrpItemsEditor::DestLines() const
{
    QStringList lines;
    int n = 0;
    for (int d : DestMap)
        lines << (ordered_ ? QStringLiteral("%1 - %2").arg(++n).arg(Items[size_t(d)].Name) : Items[size_t(d)].Name);
    return lines;
}

// This is where membership and order are set. dest, in display order, becomes the members numbered
// 1..n; every other item becomes a non-member with position 0. The maps are then rebuilt. Selected
// flags are not touched.
void TGrpItemsEditor::DefineSelectionsFieldBasedOnListBoxItems(const std::vector<int>& dest)
{
    for (TItem& item : Items) {
        item.IsMember = false;
        item.Position = 0;
    }
    int j = 0;
    for (int d : dest) {
        Items[size_t(d)].IsMember = true;
        Items[size_t(d)].Position = ++j;
    }
    FillSrcDestListBoxes();
}

void TGrpItemsEditor::SetSrcSelected(int line, bool on)
{
    // Lines outside the map are ignored, so a chooser with more lines than the map cannot write
    // past Items.
    if (line >= 0 && line < int(SrcMap.size()))
        Items[size_t(SrcMap[size_t(line)])].Selected = on;
}

void TGrpItemsEditor::SetDestSelected(int line, bool on)
{
    if (line >= 0 && line < int(DestMap.size()))
        Items[size_t(DestMap[size_t(line)])].Selected = on;
}

void TGrpItemsEditor::SelectDestOnly(int line)
{
    for (TItem& item : Items)
        item.Selected = false;
    SetDestSelected(line, true);
}

void TGrpItemsEditor::ReadSelections(const TTwoListChooser& chooser)
{
    // Selections arrive by line and are stored on Items through the current maps, so they survive
    // the maps being rebuilt.
    const std::vector<bool> src = chooser.SrcSelection(), dest = chooser.DestSelection();
    for (size_t i = 0; i < src.size(); ++i)
        SetSrcSelected(int(i), src[i]);
    for (size_t i = 0; i < dest.size(); ++i)
        SetDestSelected(int(i), dest[i]);
}

void TGrpItemsEditor::ShowLists(TTwoListChooser& chooser) const
{
    std::vector<bool> src, dest;
    for (int i = 0; i < int(SrcMap.size()); ++i)
        src.push_back(SrcSelected(i));
    for (int i = 0; i < int(DestMap.size()); ++i)
        dest.push_back(DestSelected(i));
    // Both lists and their selection flags are redrawn from Items, so the chooser shows exactly
    // what the model holds.
    chooser.SetLists(SrcLines(), src, DestLines(), dest);
}

int TGrpItemsEditor::FirstDestSelection() const
{
    // Returns the 1-based line of the first selected member, or 0 when none is selected. The order
    // actions move only this item.
    for (size_t j = 0; j < DestMap.size(); ++j)
        if (Items[size_t(DestMap[j])].Selected)
            return int(j) + 1;
    return 0;
}

// ---------------------------------------------------------------- transfers

void TGrpItemsEditor::StnIncludeBtnClick()
{
    // Chosen source items are appended after the existing members in source order and stay
    // selected. Member selections are cleared.
    std::vector<int> dest = DestMap;
    for (int d : DestMap)
        Items[size_t(d)].Selected = false;
    for (int d : SrcMap)
        if (Items[size_t(d)].Selected)
            dest.push_back(d);
    DefineSelectionsFieldBasedOnListBoxItems(dest);
}

void TGrpItemsEditor::StnExcludeBtnClick()
{
    std::vector<int> dest;
    // Selected members leave the group and stay selected in the source list. The remaining members
    // keep their relative order and are renumbered.
    for (int d : SrcMap)
        Items[size_t(d)].Selected = false;
    for (int d : DestMap)
        if (!Items[size_t(d)].Selected)
            dest.push_back(d);
    DefineSelectionsFieldBasedOnListBoxItems(dest);
}

void TGrpItemsEditor::StnIncAllBtnClick()
{
    std::vector<int> dest = DestMap;
    for (int d : DestMap)
        Items[size_t(d)].Selected = false;
    // Every source item is appended after the current members and shown selected.
    for (int d : SrcMap) {
        Items[size_t(d)].Selected = true;
        dest.push_back(d);
    }
    DefineSelectionsFieldBasedOnListBoxItems(dest);
}

void TGrpItemsEditor::StnExcAllBtnClick()
{
    for (int d : SrcMap)
        Items[size_t(d)].Selected = false;
    // Every former member ends up selected in the source list, and the group becomes empty.
    for (int d : DestMap)
        Items[size_t(d)].Selected = true;
    DefineSelectionsFieldBasedOnListBoxItems({});
}

// ---------------------------------------------------------------- order

void TGrpItemsEditor::SetSorted(bool sorted)
{
    Sorted = sorted;
    FillSrcDestListBoxes();
}

void TGrpItemsEditor::MoveSelectedItemsToNewPosition(int p)
{
    // A nonzero f means there is at least one member, which std::clamp needs to get a valid range
    // 1..n.
    const int n = MemberCount();
    const int f = FirstDestSelection();
    if (f == 0)
        return;
    for (TItem& item : Items)
        item.Selected = false;
    std::vector<int> dest = DestMap;
    const int moving = dest[size_t(f - 1)];
    Items[size_t(moving)].Selected = true;
    p = std::clamp(p, 1, n);
    // The selected member is removed and reinserted at place p. For example, A, B, C, D with A
    // moved to 3 gives B, C, A, D, and A stays the only selection.
    dest.erase(dest.begin() + (f - 1));
    dest.insert(dest.begin() + (p - 1), moving);
    DefineSelectionsFieldBasedOnListBoxItems(dest);
}

bool TGrpItemsEditor::ApplyBtnClick(TMoveMode mode, QString& positionText)
{
    const int n = MemberCount();
    int p = 1;
    // Top targets place 1, Bottom targets the last place, and Position targets the typed number.
    // An out-of-range entry is reported, reset to 1, and nothing moves.
    if (mode == TMoveMode::Bottom) {
        p = n;
    } else if (mode == TMoveMode::Position) {
        if (!IsIntegerInRange(positionText.trimmed(), 1, n)) {
            ShowMessage(QStringLiteral("Please enter an integer value between 1 and %1.").arg(n));
            positionText = QStringLiteral("1");
            return false;
        }
        p = positionText.trimmed().toInt();
    }
    MoveSelectedItemsToNewPosition(p);
    return true;
}

void TGrpItemsEditor::SB_UpRowClick()
{
    const int f = FirstDestSelection();
    // Nothing happens at the top line or when no member is selected.
    if (f > 1)
        MoveSelectedItemsToNewPosition(f - 1);
}

void TGrpItemsEditor::SB_DownRowClick()
{
    const int f = FirstDestSelection();
    // Nothing happens at the last line or when no member is selected.
    if (f >= 1 && f < MemberCount())
        MoveSelectedItemsToNewPosition(f + 1);
}

bool TGrpItemsEditor::PosnEditBoxChange(QString& text) const
{
    // Empty text is accepted while typing. Any other text must be an integer from 1 to
    // MemberCount; otherwise a message is shown and the text is reset to 1.
    if (text.trimmed().isEmpty() || IsIntegerInRange(text.trimmed(), 1, MemberCount()))
        return true;
    ShowMessage(QStringLiteral("Please enter an integer value between 1 and %1").arg(MemberCount()));
    text = QStringLiteral("1");
    return false;
}

bool TGrpItemsEditor::ApplyEnabled() const
{
    // Apply is offered only for an unsorted ordered group that has a selected member and at least
    // two members.
    return ordered_ && !Sorted && FirstDestSelection() > 0 && MemberCount() > 1;
}

int TGrpItemsEditor::DragTarget(int lineUnderPointer) const
{
    const int n = MemberCount();
    if (lineUnderPointer < 0)
        return n;
    return std::min(lineUnderPointer + 1, n);
}

void TGrpItemsEditor::DropOnDest(int lineUnderPointer)
{
    // max keeps the target at 1 when there are no members. The move then returns at once, because
    // no member is selected.
    MoveSelectedItemsToNewPosition(std::max(1, DragTarget(lineUnderPointer)));
}

// ---------------------------------------------------------------- OK

bool TGrpItemsEditor::OKBtnClick()
{
    if (NoEntry())
        return true;
    const TGrpState& g = GrpState();
    const QString id = g.CurrentGrpID.trimmed();
    TProjectCommit commit; // the members and the association lists, whole
    pd::DbfTable items, assoc;
    if (!OpenTableInProject(items, ItemTableName(), QString(), true))
        return false;
    if (!OpenTableInProject(assoc, g.GrpAssocFile, QStringLiteral("ByID"), true))
        return false;
    // SaveItemAssociations, checked in the cache before anything is written.
    for (const TItem& item : Items) {
        // Items that were never members and are not members now are skipped. Every other item adds
        // the group id to its ASSOC_ID list or removes it.
        if (!item.IsMember && !item.WasMember)
            continue;
        // An item without an association row is reported and skipped; the save goes on.
        if (!LocateField(assoc, QStringLiteral("ID_FLD"), item.ID, true)) {
            ShowMessage(QStringLiteral("ERROR - ID %1 not located in %2: SaveItemAssociations.")
                            .arg(item.ID, g.GrpAssocFile));
            continue;
        }
        QString list = FieldTextTrimmed(assoc, QStringLiteral("ASSOC_ID"));
        if (item.IsMember) {
            // A refused addition returns false before anything is written, so the dialog stays
            // open.
            if (!TryAddIDToAssociationList(id, list, item.Name))
                return false;
        } else {
            list = RemoveIDFromAssociationList(id, list);
        }
        // A row is edited only when its list actually changed.
        if (list != FieldTextTrimmed(assoc, QStringLiteral("ASSOC_ID"))) {
            assoc.edit();
            SetFieldText(assoc, QStringLiteral("ASSOC_ID"), list);
            assoc.post();
        }
    }
    // SaveItemSelections
    items.first();
    while (!items.eof())
        items.deleteRecord();
    int line = 0;
    for (int d : DestMap) {
        ++line;
        const QString member = Items[size_t(d)].ID.trimmed();
        if (member.isEmpty() || member == QLatin1String("00000"))
            continue;
        items.append();
        SetFieldText(items, g.ItemField(), member);
        if (ordered_)
            items.setInt("ORDER_FLD", line);
        items.post();
    }
    try {
        // Both caches are written and then the commit group. Any DbfError goes to commit.RollBack,
        // whose text is shown.
        items.applyUpdates();
        assoc.applyUpdates();
        commit.Group.commit();
    } catch (const pd::DbfError& e) {
        // Both rolled back: the window keeps its choices for a retry.
        ShowMessage(commit.RollBack(e));
        return false;
    }
    items.close();
    assoc.close();
    // WasMember catches up with IsMember only after a successful save, so the next OK compares
    // against what was written.
    for (TItem& item : Items)
        item.WasMember = item.IsMember;
    return true;
}

// ---------------------------------------------------------------- the window

TProjTemplateItemsForm::TProjTemplateItemsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ProjTemplateItemsForm");
    resize(680, 422);
    TitleLabel = new QLabel;
    TitleLabel->setObjectName("TitleLabel");
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    bold.setUnderline(true);
    TitleLabel->setFont(bold);
    Label1 = new QLabel("Available:");
    TemplateLabel = new QLabel;
    TemplateLabel->setObjectName("TemplateLabel");
    Chooser = new TTwoListChooser;
    // This lets members be dragged within the chosen list, which produces the dragging and dropped
    // signals handled below.
    Chooser->SetDragWithinChosen(true);
    SortCheckBox = new QCheckBox("Sort Alphabetically");
    SortCheckBox->setObjectName("SortCheckBox");
    MovingItemsGroupBox = new QGroupBox("Moving Selected Items:");
    MovingItemsGroupBox->setObjectName("MovingItemsGroupBox");
    SB_UpRow = new QToolButton;
    SB_UpRow->setObjectName("SB_UpRow");
    SB_UpRow->setArrowType(Qt::UpArrow);
    SB_DownRow = new QToolButton;
    SB_DownRow->setObjectName("SB_DownRow");
    SB_DownRow->setArrowType(Qt::DownArrow);
    TopRadioButton = new QRadioButton("Top");
    TopRadioButton->setObjectName("TopRadioButton");
    TopRadioButton->setChecked(true);
    BottomRadioButton = new QRadioButton("Bottom");
    BottomRadioButton->setObjectName("BottomRadioButton");
    PosnRadioButton = new QRadioButton("Position:");
    PosnRadioButton->setObjectName("PosnRadioButton");
    PosnEditBox = new QLineEdit("1");
    PosnEditBox->setObjectName("PosnEditBox");
    PosnEditBox->setFixedWidth(50);
    ApplyBtn = new QPushButton("Apply");
    ApplyBtn->setObjectName("ApplyBtn");
    OKBtn = new QPushButton("OK");
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel");
    CancelBtn->setObjectName("CancelBtn");

    auto* move = new QGridLayout(MovingItemsGroupBox);
    move->addWidget(SB_UpRow, 0, 0);
    move->addWidget(SB_DownRow, 1, 0);
    move->addWidget(TopRadioButton, 0, 1);
    move->addWidget(BottomRadioButton, 1, 1);
    move->addWidget(PosnRadioButton, 2, 1);
    move->addWidget(PosnEditBox, 2, 2);
    move->addWidget(ApplyBtn, 3, 1, 1, 2);
    auto* labels = new QHBoxLayout;
    labels->addWidget(Label1);
    labels->addStretch();
    labels->addWidget(TemplateLabel);
    labels->addStretch();
    auto* side = new QVBoxLayout;
    side->addWidget(SortCheckBox);
    side->addWidget(MovingItemsGroupBox);
    side->addStretch();
    side->addWidget(OKBtn);
    side->addWidget(CancelBtn);
    auto* body = new QHBoxLayout;
    body->addWidget(Chooser, 1);
    body->addLayout(side);
    auto* main = new QVBoxLayout(this);
    main->addWidget(TitleLabel);
    main->addLayout(labels);
    main->addLayout(body, 1);

    // act wraps each editor action. It reads the chooser's selections into Items first, then runs
    // the action, then redraws so the lists and Apply's state match the model.
    auto act = [this](auto fn) {
        return [this, fn] {
            ReadSelections();
            fn();
            ShowLists();
        };
    };
    connect(Chooser, &TTwoListChooser::includeClicked, this, act([this] { Editor.StnIncludeBtnClick(); }));
    connect(Chooser, &TTwoListChooser::excludeClicked, this, act([this] { Editor.StnExcludeBtnClick(); }));
    connect(Chooser, &TTwoListChooser::includeAllClicked, this, act([this] { Editor.StnIncAllBtnClick(); }));
    connect(Chooser, &TTwoListChooser::excludeAllClicked, this, act([this] { Editor.StnExcAllBtnClick(); }));
    connect(SB_UpRow, &QToolButton::clicked, this, act([this] { Editor.SB_UpRowClick(); }));
    connect(SB_DownRow, &QToolButton::clicked, this, act([this] { Editor.SB_DownRowClick(); }));
    // A drop moves the first selected member to the place under the pointer.
    connect(Chooser, &TTwoListChooser::droppedWithinChosen, this, [this](int line) {
        ReadSelections();
        Editor.DropOnDest(line);
        ShowLists();
    });
    // While dragging, Position mode is switched on and the box shows the place the drop would use.
    connect(Chooser, &TTwoListChooser::draggingWithinChosen, this, [this](int line) {
        PosnRadioButton->setChecked(true);
        SetMoveMode(TGrpItemsEditor::TMoveMode::Position);
        PosnEditBox->setText(QString::number(std::max(1, Editor.DragTarget(line))));
    });
    // This handler can only enable Apply. ShowLists, called after each action, can also disable
    // it.
    connect(Chooser, &TTwoListChooser::chosenListClicked, this, [this] {
        ReadSelections();
        if (Editor.ApplyEnabled())
            ApplyBtn->setEnabled(true);
    });
    // The moving controls are hidden while Sort is on, because order actions do not apply to a
    // sorted group.
    connect(SortCheckBox, &QCheckBox::clicked, this, [this](bool checked) {
        ReadSelections();
        Editor.SetSorted(checked);
        MovingItemsGroupBox->setVisible(!checked);
        ShowLists();
    });
    connect(TopRadioButton, &QRadioButton::clicked, this, [this] { SetMoveMode(TGrpItemsEditor::TMoveMode::Top); });
    connect(BottomRadioButton, &QRadioButton::clicked, this,
            [this] { SetMoveMode(TGrpItemsEditor::TMoveMode::Bottom); });
    connect(PosnRadioButton, &QRadioButton::clicked, this,
            [this] { SetMoveMode(TGrpItemsEditor::TMoveMode::Position); });
    // textEdited fires only for typing, not for setText, so putting back 1 does not run the check
    // again.
    connect(PosnEditBox, &QLineEdit::textEdited, this, [this](const QString& typed) {
        QString text = typed;
        if (!Editor.PosnEditBoxChange(text))
            PosnEditBox->setText(text);
    });
    // The filter switches to Position mode when the box is pressed while it is greyed and
    // read-only.
    PosnEditBox->installEventFilter(this);
    connect(ApplyBtn, &QPushButton::clicked, this, &TProjTemplateItemsForm::ApplyBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TProjTemplateItemsForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The box starts read-only and grey, matching the checked Top button.
    SetMoveMode(TGrpItemsEditor::TMoveMode::Top);
}

bool TProjTemplateItemsForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only a mouse press on the box while another mode is active is handled, and the event still
    // reaches the base filter.
    if (watched == PosnEditBox && event->type() == QEvent::MouseButtonPress && !PosnRadioButton->isChecked()) {
        PosnRadioButton->setChecked(true);
        SetMoveMode(TGrpItemsEditor::TMoveMode::Position);
    }
    return QDialog::eventFilter(watched, event);
}

void TProjTemplateItemsForm::SetMoveMode(TGrpItemsEditor::TMoveMode mode)
{
    const bool posn = mode == TGrpItemsEditor::TMoveMode::Position;
    SetEditReadOnly(PosnEditBox, !posn);
    PosnEditBox->setStyleSheet(posn ? "background-color: #FFFFFF" : "background-color: #C0C0C0");
    // Position mode focuses the edit box. Other modes move the focus to Apply, but only when Apply
    // is enabled.
    if (posn)
        PosnEditBox->setFocus();
    else if (ApplyBtn->isEnabled())
        ApplyBtn->setFocus();
}

void TProjTemplateItemsForm::ReadSelections()
{
    Editor.ReadSelections(*Chooser);
}

void TProjTemplateItemsForm::ShowLists()
{
    Editor.ShowLists(*Chooser);
    ApplyBtn->setEnabled(Editor.ApplyEnabled());
}

bool TProjTemplateItemsForm::Execute()
{
    const TGrpState& g = GrpState();
    setWindowTitle(g.GrpTypeName.toUpper() + QStringLiteral(":  ") + g.CurrentGrpName.trimmed());
    TitleLabel->setText(g.GrpItemListTitle);
    TemplateLabel->setText(g.CurrentGrpName.trimmed() + QStringLiteral(":"));
    {
        // Signals are blocked so that restoring the stored Sort state fires no handler.
        const QSignalBlocker block(SortCheckBox);
        SortCheckBox->setChecked(g.CurrentGrpSorted);
    }
    Editor.Sorted = g.CurrentGrpSorted;
    MovingItemsGroupBox->setVisible(!Editor.Sorted);
    ApplyBtn->setEnabled(false);
    // A failed load returns false without showing the dialog.
    if (!Editor.DefineItemListArrays())
        return false;
    Editor.FillSrcDestListBoxes();
    ShowLists();
    Chooser->SrcList->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    // Only an accepted dialog writes the Sort choice back to the shared state. The next Execute
    // reloads Items in any case.
    if (ok)
        GrpState().CurrentGrpSorted = Editor.Sorted;
    return ok;
}

void TProjTemplateItemsForm::ApplyBtnClick()
{
    ReadSelections();
    TGrpItemsEditor::TMoveMode mode = TGrpItemsEditor::TMoveMode::Top;
    if (BottomRadioButton->isChecked())
        mode = TGrpItemsEditor::TMoveMode::Bottom;
    else if (PosnRadioButton->isChecked())
        mode = TGrpItemsEditor::TMoveMode::Position;
    // If the position is refused, the reset text is put back and the box is focused, and nothing
    // is redrawn.
    QString text = PosnEditBox->text();
    if (!Editor.ApplyBtnClick(mode, text)) {
        PosnEditBox->setText(text);
        PosnEditBox->setFocus();
        return;
    }
    ShowLists();
}

void TProjTemplateItemsForm::OKBtnClick()
{
    // The dialog closes only after a successful save; otherwise it stays open with its choices so
    // OK can be tried again.
    if (Editor.OKBtnClick())
        accept();
}

TProjTemplateItemsForm::~TProjTemplateItemsForm()
{
    // Only the instance that the global points at clears it.
    if (ProjTemplateItemsForm == this)
        ProjTemplateItemsForm = nullptr;
}

// The form is created once with MainForm as its parent and reused. The destructor resets the
// pointer, so a destroyed form is built again on the next call.
TProjTemplateItemsForm* GetProjTemplateItemsForm()
{
    if (!ProjTemplateItemsForm)
        ProjTemplateItemsForm = new TProjTemplateItemsForm(MainForm);
    return ProjTemplateItemsForm;
}
