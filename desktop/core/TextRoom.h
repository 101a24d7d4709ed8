#pragma once
// Room for the texts a control shows, measured in the control's own font:
// boxes, table columns and tab bars made wide enough that no text is cut.

class QComboBox;
class QFont;
class QGroupBox;
class QHeaderView;
class QWidget;
class QTableWidget;
class QLineEdit;
class QString;
class QTabWidget;
class QTableView;

// The width a box needs to show `sample` whole (frame and margins included).
int BoxWidthFor(const QLineEdit* box, const QString& sample);
// Makes the box at least wide enough for `chars` digits (its longest value).
void HoldDigits(QLineEdit* box, int chars);
// Makes the box at least wide enough for `sample`.
void HoldText(QLineEdit* box, const QString& sample);

// The width a group box needs to show its title whole.
int GroupBoxWidthFor(const QGroupBox* box);

// The font of a top-level window's caption: window managers draw it bold.
QFont CaptionFont();
// The width a top-level window needs to show its caption whole in a window
// manager's title bar: the window's icon and its frame buttons (close, and
// minimise, maximise and help when it has them, about 46 pixels each) take
// their room beside the caption.
int CaptionWidthFor(const QWidget* window);
// Makes the window at least as wide as its caption needs.
void HoldCaption(QWidget* window);

// The width a header section needs for its title, drawn bold as the header
// draws the section of the current cell.
int HeaderSectionWidthFor(const QHeaderView* header, int section);

// Makes a drop-down list at least wide enough for its widest item.
void HoldItems(QComboBox* combo);
// Makes the open list of a combo at least as wide as its widest item, however
// narrow the combo itself (a cell's editor); call it after the items are in.
void HoldDropDownItems(QComboBox* combo);

// Widens each column of a table that is too narrow for its header or for a
// text of its rows; no column is made narrower. `maxRows` rows are measured.
void WidenColumnsToTexts(QTableView* table, int maxRows = 200);

// Keeps the columns of a table wide enough for their texts: after every
// change of its texts the columns too narrow are widened (once the change is
// complete). Calling it again for the same table does nothing more.
void KeepColumnsWideEnough(QTableView* table);
// The same for every result table (read-only grid) of a window.
void KeepResultColumnsWideEnough(QWidget* window);

// Every tab title shown whole: no scroll arrows and no elision; the tab
// widget asks its layout for the width of all its tabs.
void ShowWholeTabTitles(QTabWidget* tabs);
