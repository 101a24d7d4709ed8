/*
 * Builds DXF drawing text in a byte buffer as pairs of lines: a right-aligned group code, then its
 * value. WriteDxfHeader writes the extents and the line-type table and leaves the ENTITIES section
 * open. The line, circle and text writers append entities to that section, WriteDxfEnd closes it,
 * and SaveDxfFile writes the whole buffer. The two selection routines choose the export or
 * base-map file through a dialog and keep the last choice in the registry.
 */
#include "DxfUtils.h"

#include "Declare.h"
#include "FileDialogs.h"
#include "MapUtils.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

void Line(QByteArray& F, const QByteArray& text)
{
    F += text;
    F += "\r\n";
}

// Pads on the left only; a text as wide as width or wider is returned unchanged.
QByteArray RightAligned(const QByteArray& text, int width)
{
    return text.size() >= width ? text : QByteArray(width - text.size(), ' ') + text;
}

QByteArray Fixed(double v, int decimals)
{
    // NaN and infinities are written as 0, so the value line always holds a number.
    if (!std::isfinite(v))
        v = 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return RightAligned(QByteArray(buf), 15);
}

// The code takes three columns, so code 8 is written as "  8".
void Group(QByteArray& F, int code, const QByteArray& value)
{
    Line(F, RightAligned(QByteArray::number(code), 3));
    Line(F, value);
}

void IntGroup(QByteArray& F, int code, int value)
{
    Group(F, code, RightAligned(QByteArray::number(value), 3));
}

void LineType(QByteArray& F, const char* name, const char* description, int count, double total,
              std::initializer_list<double> elements)
{
    Group(F, 0, "LTYPE");
    Group(F, 2, name);
    IntGroup(F, 70, 64);
    Group(F, 3, description);
    IntGroup(F, 72, 65);
    IntGroup(F, 73, count);
    // A zero length is written as the integer 0, any other in exponent form; DASHED's total of
    // 0.75 becomes " 7.5E-0001".
    auto length = [&](int code, double v) {
        if (v == 0)
            IntGroup(F, code, 0);
        else
            Group(F, code, DxfExponent(v));
    };
    length(40, total);
    for (double e : elements)
        length(49, e);
}

QByteArray LineTypeName(int LineType)
{
    switch (LineType) {
    case 1: return "CONTINUOUS";
    case 2: return "DASHED";
    case 3: return "DASHED2";
    // Any other value gives an empty name, so the group 6 value line is blank.
    default: return {};
    }
}

} // namespace

QByteArray DxfExponent(double value)
{
    if (!std::isfinite(value) || value == 0)
        return " 0.0E+0000";
    const double a = std::fabs(value);
    // For 0.75, e = -1 and 7.5 x 10 = 75 tenths, written "7.5".
    int e = static_cast<int>(std::floor(std::log10(a)));
    // Tenths of the mantissa, rounded half up (a small allowance for the
    // binary form of values such as 0.125 x 10).
    long long tenths = static_cast<long long>(std::floor(a / std::pow(10.0, e) * 10.0 + 0.5 + 1e-9));
    // Rounding can reach ten. For 9.96, 99.6 + 0.5 gives 100 tenths, which becomes 10 tenths with
    // e raised to 1: " 1.0E+0001".
    if (tenths >= 100) {
        tenths /= 10;
        ++e;
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "%c%lld.%lldE%c%04d", value < 0 ? '-' : ' ', tenths / 10, tenths % 10,
                  e < 0 ? '-' : '+', std::abs(e));
    return buf;
}

void WriteDxfHeader(QByteArray& F, double XMin, double XMax, double YMin, double YMax)
{
    Group(F, 0, "SECTION");
    Group(F, 2, "HEADER");
    Group(F, 9, "$EXTMIN");
    Group(F, 10, Fixed(XMin, 2));
    Group(F, 20, Fixed(YMin, 2));
    Group(F, 9, "$EXTMAX");
    Group(F, 10, Fixed(XMax, 2));
    Group(F, 20, Fixed(YMax, 2));
    Group(F, 0, "ENDSEC");
    Group(F, 0, "SECTION");
    Group(F, 2, "TABLES");
    Group(F, 0, "TABLE");
    Group(F, 2, "LTYPE");
    // The table declares four line types, matching the four LineType calls that follow.
    IntGroup(F, 70, 4);
    LineType(F, "CONTINUOUS", "Solid Line", 0, 0, {});
    LineType(F, "DASHED", "---  ---  ---", 2, 0.75, {0.5, -0.25});
    LineType(F, "DASHED2", "- - - - - -", 4, 0.25, {0.125, -0.125});
    LineType(F, "DOT", ". . . . . .", 2, 0.25, {0, -0.25});
    Group(F, 0, "ENDTAB");
    Group(F, 0, "ENDSEC");
    Group(F, 0, "SECTION");
    Group(F, 2, "BLOCKS");
    Group(F, 0, "ENDSEC");
    Group(F, 0, "SECTION");
    // The ENTITIES section is left open for the entity writers; WriteDxfEnd closes it.
    Group(F, 2, "ENTITIES");
}

void WriteDxfEnd(QByteArray& F)
{
    Group(F, 0, "ENDSEC");
    Group(F, 0, "EOF");
}

void WriteDxfLine(QByteArray& F, int Pen, int LineType, double X1, double Y1, double X2, double Y2, double Width)
{
    const QByteArray type = LineTypeName(LineType);
    Group(F, 0, "POLYLINE");
    Group(F, 8, "0");
    Group(F, 6, type);
    // The pen goes in group 62, right-aligned to 15 columns here, while WriteDxfCircle writes it
    // without padding.
    Group(F, 62, RightAligned(QByteArray::number(Pen), 15));
    Group(F, 40, Fixed(Width, 5));
    Group(F, 41, Fixed(Width, 5));
    // Group 66 set to 1 marks that vertices follow; SEQEND ends them.
    IntGroup(F, 66, 1);
    for (int v = 0; v < 2; ++v) {
        Group(F, 0, "VERTEX");
        Group(F, 8, "0");
        Group(F, 6, type);
        Group(F, 10, Fixed(v == 0 ? X1 : X2, 5));
        Group(F, 20, Fixed(v == 0 ? Y1 : Y2, 5));
    }
    Group(F, 0, "SEQEND");
}

void WriteDxfCircle(QByteArray& F, int Size, int Pen, double x, double y, double Scale)
{
    Group(F, 0, "CIRCLE");
    Group(F, 8, "0");
    Group(F, 62, QByteArray::number(Pen));
    Group(F, 10, Fixed(x, 2));
    Group(F, 20, Fixed(y, 2));
    // With a zero Scale the radius is written as 0 instead of dividing by zero.
    Group(F, 40, Fixed(Scale != 0 ? Size / Scale : 0.0, 5));
}

void WriteDxfText(QByteArray& F, const QString& Text, double x, double y, double Rotation, double Height)
{
    Group(F, 0, "TEXT");
    Group(F, 8, "0");
    Group(F, 10, Fixed(x, 2));
    Group(F, 20, Fixed(y, 2));
    Group(F, 40, Fixed(0.8 * Height, 5));
    // The text is written as Latin-1 bytes, one byte per character.
    Group(F, 1, Text.toLatin1());
    Group(F, 50, Fixed(Rotation, 5));
}

bool SaveDxfFile(const QString& path, const QByteArray& F, QString& error)
{
    // Written beside and put in place only when whole. Unbuffered, so that the
    // write the disk refuses is the one that tells why.
    QSaveFile f(path);
    // Each write continues from where the last one stopped, and a write of zero or fewer bytes
    // ends the loop. An empty buffer skips the loop and commits an empty file.
    bool whole = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 done = 0; whole && done < F.size();) {
        const qint64 n = f.write(F.constData() + done, F.size() - done);
        whole = n > 0;
        done += std::max<qint64>(n, 0);
    }
    if (whole && f.commit())
        return true;
    error = path + QStringLiteral(": ") + f.errorString();
    // Drops the pending file, so nothing from this attempt can be committed later.
    f.cancelWriting();
    return false;
}

void SelectDxfExportFile(const QString& RegistryValueName, bool& OK, pd::FileDialog& Dialog)
{
    Dialog.request.title = QStringLiteral("Export to DXF File");
    Dialog.request.defaultExt = QStringLiteral("dxf");
    Dialog.request.filter = QStringLiteral("DXF File (*.dxf)|*.dxf|All Files (*.*)|*.*");
    Dialog.request.fileName.clear();
    // When the key cannot be opened, neither the folder nor the name is pre-filled.
    if (AppRegistry.OpenKey(RegistryKeyPath, false)) {
        if (AppRegistry.ValueExists(RegistryValueName)) {
            const QString last = AppRegistry.ReadString(RegistryValueName);
            Dialog.request.initialDir = ExtractFileDir(last);
            const QString name = ExtractFileName(last);
            const int dot = name.indexOf('.');
            // The name is cut at its first dot, so "site.v2.dxf" pre-fills "site".
            Dialog.request.fileName = dot < 0 ? name : name.left(dot);
        } else {
            // A missing value is created empty, so later reads find it.
            AppRegistry.WriteString(RegistryValueName, QString());
            Dialog.request.initialDir.clear();
        }
    }
    AppRegistry.CloseKey();
    OK = RunOverwriteLoop(Dialog);
}

bool SelectDxfBaseMapFile(QString& FileName)
{
    pd::FileDialog dialog(pd::FileDialogRequest::Mode::Open);
    dialog.request.title = QStringLiteral("Select DXF Base Map File to Import");
    dialog.request.defaultExt = QStringLiteral("dxf");
    dialog.request.filter = QStringLiteral("DXF Files|*.dxf|All Files (*.*)|*.*");
    bool exists = false;
    const QString last = ReadRegistryString(RV_LastRDBaseMap, &exists);
    if (exists)
        dialog.request.initialDir = ExtractFileDir(last);
    else
        WriteRegistryString(RV_LastRDBaseMap, QString());
    dialog.request.fileName = ExtractFileName(last);
    // Repeats until an existing file is chosen or the dialog is cancelled; a cancel returns false
    // and leaves the registry unchanged.
    for (;;) {
        if (!dialog.execute())
            return false;
        if (MapFileExists(dialog.fileName()))
            break;
        pd::showMessage(ExtractFileName(dialog.fileName()).trimmed().toUpper() + QStringLiteral(" could not be found."));
    }
    FileName = dialog.fileName();
    WriteRegistryString(RV_LastRDBaseMap, FileName);
    return true;
}
