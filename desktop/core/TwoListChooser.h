#pragma once
// The two-list chooser: the available entries and the chosen ones in two
// multi-selection lists, the buttons ">" ">>" "<" "<<", and dragging from one
// list to the other and, when asked, within the chosen list. The owner keeps
// the entries: it answers the signals and shows its lists again through
// SetLists.
//
// Dragging within the chosen list maps the pointer to a line with the view's
// indexAt (below the last line: -1).

#include <QListWidget>
#include <QStringList>
#include <QWidget>

#include <vector>

class QGroupBox;
class QPushButton;

class TChooserList : public QListWidget {
    Q_OBJECT
public:
    TChooserList(bool chosen, QWidget* parent = nullptr);
    // The mime type of a drag that starts in a chooser list; its data is
    // "src" or "dest".
    static const char* MimeType;
    bool IsChosenList() const { return chosen_; }
    bool DragWithin = false;
    // The line under a point of the viewport; -1 below the last line.
    int LineAt(const QPoint& pos) const;

signals:
    // A drag from the other list dropped here.
    void droppedFromOther();
    // A drag within this list over / dropped on a line (-1 below the last).
    void draggingWithin(int line);
    void droppedWithin(int line);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Accepts(const class QMimeData* mime, bool& within) const;
    bool chosen_;
};

class TTwoListChooser : public QWidget {
    Q_OBJECT
public:
    explicit TTwoListChooser(QWidget* parent = nullptr);

    TChooserList *SrcList, *DestList;
    QPushButton *IncludeBtn, *IncAllBtn, *ExcludeBtn, *ExcAllBtn;

    // Fills both lists with their highlights and sets the buttons.
    void SetLists(const QStringList& src, const std::vector<bool>& srcSelected, const QStringList& dest,
                  const std::vector<bool>& destSelected);
    // The highlight of each line.
    std::vector<bool> SrcSelection() const;
    std::vector<bool> DestSelection() const;
    // Dragging within the chosen list (off at first).
    void SetDragWithinChosen(bool on) { DestList->DragWithin = on; }
    // ">" and ">>" when the available list has lines, "<" and "<<" when the
    // chosen list has.
    void SetButtons();

signals:
    void includeClicked();
    void includeAllClicked();
    void excludeClicked();
    void excludeAllClicked();
    // A drag within the chosen list over / dropped on a line (-1 below the last).
    void draggingWithinChosen(int line);
    void droppedWithinChosen(int line);
    void chosenListClicked();
};

// A group box titled `title` holding a new chooser under the captions
// `availableText` and `selectedText`; its lists are named <prefix>SrcList
// and <prefix>DestList.
QGroupBox* TwoListChooserGroup(QWidget* parent, const QString& title, const QString& availableText,
                               const QString& selectedText, const QString& prefix, TTwoListChooser*& chooser);
