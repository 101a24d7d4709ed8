#pragma once
// DXF drawings written by the program: the choice of the output file, the
// fixed head and tail of the text and the three entity writers (polyline
// segment, circle, text). Lines end in CR LF; reals are written with '.'.

#include "DialogSeam.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Asks for the output file with the export dialog ("Export to DXF File"),
// starting in the folder of the file the registry value names; an existing
// file is only taken after "Overwrite <NAME>?". OK when a file was accepted
// (its path is Dialog.fileName()). The registry value is not updated.
void SelectDxfExportFile(const QString& RegistryValueName, bool& OK, pd::FileDialog& Dialog);

// Asks for a DXF base map to import ("Select DXF Base Map File to Import"),
// starting at the last one (RV_LastRDBaseMap, written empty when missing); a
// file that does not exist is reported ("<NAME> could not be found.") and the
// dialog shown again. True with the chosen path, which becomes the last one.
bool SelectDxfBaseMapFile(QString& FileName);

// The DXF text is gathered in a byte buffer and written by the caller.
void WriteDxfHeader(QByteArray& F, double XMin, double XMax, double YMin, double YMax);
void WriteDxfEnd(QByteArray& F);
// A two-vertex polyline; LineType 1 "CONTINUOUS", 2 "DASHED", 3 "DASHED2",
// any other an empty type.
void WriteDxfLine(QByteArray& F, int Pen, int LineType, double X1, double Y1, double X2, double Y2, double Width);
// A circle of radius Size / Scale.
void WriteDxfCircle(QByteArray& F, int Size, int Pen, double x, double y, double Scale);
// A text of height 0.8 x Height, lower left at (x, y), Rotation in degrees.
void WriteDxfText(QByteArray& F, const QString& Text, double x, double y, double Rotation, double Height);

// A line-type length in exponent form: sign or blank, d.d rounded half up,
// "E", the exponent's sign and four digits (0.75 gives " 7.5E-0001").
QByteArray DxfExponent(double value);

// Writes the buffer to a file beside and puts it in place of an existing one
// only when whole. False (with "<path>: <the system's error text>") when the
// file cannot be created or written in full; an existing file is left as it was.
bool SaveDxfFile(const QString& path, const QByteArray& F, QString& error);
