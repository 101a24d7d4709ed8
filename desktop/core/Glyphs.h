#pragma once
// The program's own small pictures: the glyphs of the speed buttons and the
// program's icon, compiled in as SVG; and the OK / Cancel row of the dialogs.

#include <QIcon>
#include <QString>

class QAbstractButton;
class QHBoxLayout;
class QPushButton;
class QWidget;

// The glyph `name` (resources/glyphs/<name>.svg); a null icon when there is
// none or SVG pictures cannot be read here.
QIcon Glyph(const QString& name);
// The icon of the program and its windows.
QIcon ProgramIcon();
// Makes the application's style the desktop's own with the standard icons
// that only an overflowing bar shows read when first drawn (start-up).
void InstallProgramStyle();
// Puts the glyph on `button`; where it cannot be shown, the button shows
// `fallback` as its text instead, so it is never blank.
void SetButtonGlyph(QAbstractButton* button, const QString& name, const QString& fallback);

// The buttons "OK" and "Cancel" of `dialog` (named OKBtn and CancelBtn),
// right-aligned in a new row.
QHBoxLayout* OKCancelButtonRow(QWidget* dialog, QPushButton*& OKBtn, QPushButton*& CancelBtn);
