/*
 * Turns a TSiteMapSettings into the five CR LF lines of SiteMap.set and back, and deletes
 * temporary files left by interrupted writes. WriteSettings is the single layout used both by
 * FormatSiteMapSettings, which returns bytes, and by WriteSiteMapSettings, which writes the file,
 * so the two always agree. ReadSiteMapSettings parses into a copy and hands it to the caller only
 * after every line, every number and the font record have been read.
 */
#include "SiteMapSettings.h"

#include "GeneralUtils.h"
#include "NumberFormat.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

void WriteSettings(TTextWriter& w, const TSiteMapSettings& s)
{
    w.WriteLine(s.BaseMapFile);
    // The field order must match ReadSiteMapSettings, which splits this line on blanks and takes
    // the first five words as XMin, XMax, YMin, YMax and PanOffset in that order.
    w.WriteLine(FormatFixedWidthReal(15, s.XMin) + FormatFixedWidthReal(15, s.XMax) + FormatFixedWidthReal(15, s.YMin)
                + FormatFixedWidthReal(15, s.YMax) + FormatRealWidth(s.PanOffset, 5, 0));
    w.WriteLine(s.StnTemplateID);
    WriteFontRecord(w, s.LabelFont);
}

} // namespace

QByteArray FormatSiteMapSettings(const TSiteMapSettings& s)
{
    TTextWriter w;
    WriteSettings(w, s);
    return w.Bytes();
}

TSettingsRead ReadSiteMapSettings(const QString& path, TSiteMapSettings& s)
{
    TTextReader r;
    if (!r.LoadFromFile(path))
        return TSettingsRead::Missing;
    // Works on the copy n, so every Unreadable return leaves s exactly as the caller passed it;
    // the assignment at the end is the only write to s.
    TSiteMapSettings n = s;
    QString line1, line2, line3;
    if (!r.ReadLine(line1) || !r.ReadLine(line2) || !r.ReadLine(line3))
        return TSettingsRead::Unreadable;
    // Runs of blanks of any length separate the numbers, so the fixed-width padding collapses
    // away, and any words after the fifth are ignored.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = line2.split(blanks, Qt::SkipEmptyParts);
    if (words.size() < 5)
        return TSettingsRead::Unreadable;
    double v[5];
    for (int i = 0; i < 5; ++i)
        if (!TryStrToFloat(words[i], v[i]))
            return TSettingsRead::Unreadable;
    n.BaseMapFile = line1;
    n.XMin = v[0];
    n.XMax = v[1];
    n.YMin = v[2];
    n.YMax = v[3];
    n.PanOffset = v[4];
    n.StnTemplateID = line3;
    // ReadFontRecord reports failure only through the global TableOpenError. Clearing the flag
    // first isolates this read's result, and restoring the old value keeps an earlier table error
    // from being lost.
    const bool previousError = TableOpenError;
    TableOpenError = false;
    ReadFontRecord(r, n.LabelFont);
    const bool fontError = TableOpenError;
    TableOpenError = previousError;
    if (fontError)
        return TSettingsRead::Unreadable;
    s = n;
    return TSettingsRead::Read;
}

bool WriteSiteMapSettings(const QString& path, const TSiteMapSettings& s)
{
    TTextWriter w;
    WriteSettings(w, s);
    return w.SaveToFile(path);
}

QString SiteMapSettingsPath()
{
    return QDir(ProjectFolder()).filePath(QStringLiteral("SiteMap.set"));
}

void RemoveSiteMapSettingsLeftovers(const QString& folder)
{
    // "SiteMap.set.XXXXXX": a write a crash stopped where no unnamed file could be made.
    static const QRegularExpression leftover(QStringLiteral("^SiteMap\\.set\\.[A-Za-z0-9]{6}$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Only files directly in the folder are listed, hidden ones included. A name must be
    // SiteMap.set, a dot and exactly six letters or digits, case ignored, so SiteMap.set itself
    // and SiteMap.set.bak are both kept.
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (leftover.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
}
