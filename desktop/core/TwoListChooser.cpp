/*
 * Joins two TChooserList views (available and chosen) and four buttons in one grid. A drag carries
 * only the name of the list it started in ("src" or "dest"), never the entries. Accepts decides
 * from that whether a list takes the drag, and the list then emits draggingWithin, droppedWithin
 * or droppedFromOther. TTwoListChooser passes these on as its own signals: a drop on the chosen
 * list counts as ">" and a drop on the available list as "<". Moving the entries is left to the
 * owner, which refills both lists and the buttons through SetLists.
 */
#include "TwoListChooser.h"

#include "KeyFilters.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

const char* TChooserList::MimeType = "application/x-pd-two-list-chooser";

// Extended selection lets several lines move at once; the drop indicator is hidden because the
// owner is told the target line through the signals.
TChooserList::TChooserList(bool chosen, QWidget* parent) : QListWidget(parent), chosen_(chosen)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
}

int TChooserList::LineAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    // -1 when no line lies under the point.
    return index.isValid() ? index.row() : -1;
}

void TChooserList::startDrag(Qt::DropActions)
{
    // With nothing selected there is nothing to drag.
    if (selectedItems().isEmpty())
        return;
    auto* mime = new QMimeData;
    // Only the origin list is recorded.
    mime->setData(MimeType, chosen_ ? "dest" : "src");
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Offers only a move. The list itself is not changed here; the owner moves the entries in
    // answer to the signals.
    drag->exec(Qt::MoveAction);
}

bool TChooserList::Accepts(const QMimeData* mime, bool& within) const
{
    // Reset first, so a rejected drag always reports within as false.
    within = false;
    if (!mime || !mime->hasFormat(MimeType))
        return false;
    // "dest" means the drag started in the chosen list.
    const bool fromChosen = mime->data(MimeType) == "dest";
    within = fromChosen == chosen_;
    // A drag within one list is taken only by the chosen list, only when DragWithin is on and only
    // while the list has lines.
    if (within)
        return chosen_ && DragWithin && count() > 0;
    // The source list must have lines: the other one of the pair.
    const auto pair = parentWidget() ? parentWidget()->findChildren<TChooserList*>() : QList<TChooserList*>{};
    // The other list is looked for among the parent's children, and a drag from it is taken only
    // while it has lines.
    for (TChooserList* other : pair)
        if (other != this && other->IsChosenList() == fromChosen)
            return other->count() > 0;
    // With no such sibling found, the drag is accepted.
    return true;
}

void TChooserList::dragEnterEvent(QDragEnterEvent* event)
{
    bool within = false;
    if (Accepts(event->mimeData(), within))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TChooserList::dragMoveEvent(QDragMoveEvent* event)
{
    bool within = false;
    if (!Accepts(event->mimeData(), within)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Reports the line during the move, so the owner can follow the pointer before the drop.
    if (within)
        emit draggingWithin(LineAt(event->position().toPoint()));
}

void TChooserList::dropEvent(QDropEvent* event)
{
    bool within = false;
    if (!Accepts(event->mimeData(), within)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (within)
        emit droppedWithin(LineAt(event->position().toPoint()));
    else
        emit droppedFromOther();
}

TTwoListChooser::TTwoListChooser(QWidget* parent) : QWidget(parent)
{
    SrcList = new TChooserList(false, this);
    SrcList->setObjectName("StnSrcList");
    DestList = new TChooserList(true, this);
    DestList->setObjectName("StnDestList");
    // The buttons are made without a parent; the grid layout reparents them to this widget when
    // they are added.
    IncludeBtn = new QPushButton(">");
    IncludeBtn->setObjectName("StnIncludeBtn");
    IncAllBtn = new QPushButton(">>");
    IncAllBtn->setObjectName("StnIncAllBtn");
    ExcludeBtn = new QPushButton("<");
    ExcludeBtn->setObjectName("StnExcludeBtn");
    ExcAllBtn = new QPushButton("<<");
    ExcAllBtn->setObjectName("StnExAllBtn");
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExcAllBtn}) {
        b->setFixedWidth(40);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SrcList, 0, 0);
    layout->addLayout(buttons, 0, 1);
    layout->addWidget(DestList, 0, 2);
    // Tab as the eye reads: the buttons between the two lists.
    TabChain({SrcList, IncludeBtn, IncAllBtn, ExcludeBtn, ExcAllBtn, DestList});
    connect(IncludeBtn, &QPushButton::clicked, this, &TTwoListChooser::includeClicked);
    connect(IncAllBtn, &QPushButton::clicked, this, &TTwoListChooser::includeAllClicked);
    connect(ExcludeBtn, &QPushButton::clicked, this, &TTwoListChooser::excludeClicked);
    connect(ExcAllBtn, &QPushButton::clicked, this, &TTwoListChooser::excludeAllClicked);
    // Dropping on the chosen list acts as ">", and dropping on the available list acts as "<".
    connect(DestList, &TChooserList::droppedFromOther, this, &TTwoListChooser::includeClicked);
    connect(SrcList, &TChooserList::droppedFromOther, this, &TTwoListChooser::excludeClicked);
    connect(DestList, &TChooserList::draggingWithin, this, &TTwoListChooser::draggingWithinChosen);
    connect(DestList, &TChooserList::droppedWithin, this, &TTwoListChooser::droppedWithinChosen);
    connect(DestList, &QListWidget::itemClicked, this, &TTwoListChooser::chosenListClicked);
    // Both lists start empty, so all four buttons start disabled.
    SetButtons();
}

namespace {

void Fill(QListWidget* list, const QStringList& lines, const std::vector<bool>& selected)
{
    // Signals are blocked so that clearing and reselecting emit no selection signals while the
    // list is refilled.
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(lines);
    // A selection shorter than the lines leaves the rest unselected; any extra flags are ignored.
    for (int i = 0; i < lines.size() && size_t(i) < selected.size(); ++i)
        list->item(i)->setSelected(selected[size_t(i)]);
}

std::vector<bool> Selection(const QListWidget* list)
{
    // One flag per line, indexed by row.
    std::vector<bool> s(size_t(list->count()));
    for (int i = 0; i < list->count(); ++i)
        s[size_t(i)] = list->item(i)->isSelected();
    return s;
}

} // namespace

void TTwoListChooser::SetLists(const QStringList& src, const std::vector<bool>& srcSelected, const QStringList& dest,
                               const std::vector<bool>& destSelected)
{
    Fill(SrcList, src, srcSelected);
    Fill(DestList, dest, destSelected);
    SetButtons();
}

std::vector<bool> TTwoListChooser::SrcSelection() const
{
    return Selection(SrcList);
}

std::vector<bool> TTwoListChooser::DestSelection() const
{
    return Selection(DestList);
}

void TTwoListChooser::SetButtons()
{
    IncludeBtn->setEnabled(SrcList->count() > 0);
    IncAllBtn->setEnabled(SrcList->count() > 0);
    ExcludeBtn->setEnabled(DestList->count() > 0);
    ExcAllBtn->setEnabled(DestList->count() > 0);
}

QGroupBox* TwoListChooserGroup(QWidget* parent, const QString& title, const QString& availableText,
                               const QString& selectedText, const QString& prefix, TTwoListChooser*& chooser)
{
    auto* g = new QGroupBox(title, parent);
    auto* l = new QVBoxLayout(g);
    auto* labels = new QHBoxLayout;
    labels->addWidget(new QLabel(availableText, g));
    labels->addStretch();
    labels->addWidget(new QLabel(selectedText, g));
    labels->addStretch();
    chooser = new TTwoListChooser(g);
    // These names replace the fixed names the constructor gave, so several choosers on one window
    // can be told apart.
    chooser->SrcList->setObjectName(prefix + QStringLiteral("SrcList"));
    chooser->DestList->setObjectName(prefix + QStringLiteral("DestList"));
    l->addLayout(labels);
    // Stretch 1 gives the chooser the spare height below the captions.
    l->addWidget(chooser, 1);
    return g;
}
