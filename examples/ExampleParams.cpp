/*
 * Parses the example's parameter text into sections kept in file order, each with its key/value
 * pairs in file order, and answers lookups on them. Parse lowercases section types and keys; names
 * and values keep their case, and key lookups in TParamSection ignore case as well. Override edits
 * the parsed sections, so it must follow Load or Parse. Single-value readers use a key's last
 * occurrence, All returns every occurrence, and a missing key or a bad number throws TParamError
 * naming the section and its line.
 */
#include "ExampleParams.h"

#include <QFile>
#include <QLocale>

namespace example {

namespace {

TParamError Fault(const QString& text)
{
    // Returns the error rather than throwing it, so callers write "throw Fault(...)".
    return TParamError(text.toStdString());
}

bool ParseNumber(const QString& text, double& value)
{
    bool ok = false;
    // The C locale always takes '.' as the decimal point whatever the system locale, and ok is
    // false unless the whole trimmed text is a number.
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

} // namespace

bool TParamSection::Has(const QString& key) const
{
    for (const auto& kv : Values)
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TParamSection::Text(const QString& key) const
{
    // Searching from the end makes a repeated key resolve to its last value.
    for (auto it = Values.rbegin(); it != Values.rend(); ++it)
        if (it->first.compare(key, Qt::CaseInsensitive) == 0)
            return it->second;
    throw TParamError(QStringLiteral("[%1%2] (line %3) has no \"%4\"")
                          .arg(Type, Name.isEmpty() ? QString() : " " + Name)
                          .arg(Line)
                          .arg(key)
                          .toStdString());
}

QString TParamSection::Text(const QString& key, const QString& fallback) const
{
    // The fallback is used only when the key is absent. A key present with an empty value returns
    // the empty text.
    return Has(key) ? Text(key) : fallback;
}

double TParamSection::Number(const QString& key) const
{
    const QString t = Text(key);
    double v = 0;
    if (!ParseNumber(t, v))
        throw TParamError(QStringLiteral("[%1%2] (line %3): \"%4\" is not a number: %5")
                              .arg(Type, Name.isEmpty() ? QString() : " " + Name)
                              .arg(Line)
                              .arg(key, t)
                              .toStdString());
    return v;
}

double TParamSection::Number(const QString& key, double fallback) const
{
    // A key that is present but not numeric still throws; the fallback covers absence only.
    return Has(key) ? Number(key) : fallback;
}

int TParamSection::Integer(const QString& key, int fallback) const
{
    // The cast truncates toward zero: 2.9 gives 2 and -1.5 gives -1.
    return Has(key) ? static_cast<int>(Number(key)) : fallback;
}

QStringList TParamSection::All(const QString& key) const
{
    QStringList out;
    for (const auto& kv : Values)
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
            out << kv.second;
    return out;
}

void TExampleParams::Load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TParamError(QStringLiteral("cannot read %1").arg(path).toStdString());
    Parse(QString::fromUtf8(f.readAll()), path);
}

void TExampleParams::Parse(const QString& text, const QString& sourceName)
{
    Sections.clear();
    // Splitting on '\n' alone is enough for CR LF files, because trimmed() removes the '\r'. Line
    // numbers in messages are i + 1.
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // A '#' anywhere starts a comment, so no value can contain '#'.
        const int hash = line.indexOf('#');
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']'))
                throw Fault(QStringLiteral("%1 line %2: a section header ends with ]").arg(sourceName).arg(i + 1));
            const QString inner = line.mid(1, line.size() - 2).trimmed();
            TParamSection s;
            const int blank = inner.indexOf(' ');
            // The header is split at its first blank: "[well MW-1]" gives type "well" and name
            // "MW-1", while "[site]" gives type "site" and an empty name.
            s.Type = (blank < 0 ? inner : inner.left(blank)).toLower();
            s.Name = blank < 0 ? QString() : inner.mid(blank + 1).trimmed();
            s.Line = i + 1;
            Sections.push_back(s);
            continue;
        }
        const int eq = line.indexOf('=');
        // Rejects a line with no '=' and one beginning with '=' (an empty key). Only the first '='
        // splits the line, so a value may itself contain '='.
        if (eq <= 0)
            throw Fault(QStringLiteral("%1 line %2: expected key = value").arg(sourceName).arg(i + 1));
        if (Sections.empty())
            throw Fault(QStringLiteral("%1 line %2: a value before the first section").arg(sourceName).arg(i + 1));
        Sections.back().Values.emplace_back(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
}

void TExampleParams::Override(const QString& assignment)
{
    const int slash = assignment.indexOf('/');
    const int eq = assignment.indexOf('=');
    // The slash must not be first, and '=' must lie at least two places after it so that the key
    // is not empty. In "site/seed=7" the slash is at 4 and '=' at 9. The header part cannot
    // contain '/'.
    if (slash <= 0 || eq < slash + 2)
        throw Fault(QStringLiteral("expected section/key=value: %1").arg(assignment));
    const QString header = assignment.left(slash).trimmed();
    const QString key = assignment.mid(slash + 1, eq - slash - 1).trimmed().toLower();
    const QString value = assignment.mid(eq + 1).trimmed();
    const int blank = header.indexOf(' ');
    const QString type = (blank < 0 ? header : header.left(blank)).toLower();
    const QString name = blank < 0 ? QString() : header.mid(blank + 1).trimmed();
    for (auto& s : Sections) {
        // The type is compared exactly, since Parse stored it lowercased; the name is compared
        // ignoring case. Only the first matching section is changed.
        if (s.Type == type && s.Name.compare(name, Qt::CaseInsensitive) == 0) {
            for (auto& kv : s.Values)
                if (kv.first == key) {
                    kv.second = value;
                    return;
                }
            // A key the section lacks is appended, so Text, Has and All see it from then on.
            s.Values.emplace_back(key, value);
            return;
        }
    }
    throw Fault(QStringLiteral("no section [%1] for %2").arg(header, assignment));
}

const TParamSection& TExampleParams::Section(const QString& type) const
{
    // The first section of the type is returned whatever its name, so type must be given in
    // lowercase.
    for (const auto& s : Sections)
        if (s.Type == type)
            return s;
    throw Fault(QStringLiteral("the parameters have no [%1] section").arg(type));
}

std::vector<const TParamSection*> TExampleParams::OfType(const QString& type) const
{
    // The pointers stay valid only while Sections is not resized.
    std::vector<const TParamSection*> out;
    for (const auto& s : Sections)
        if (s.Type == type)
            out.push_back(&s);
    return out;
}

} // namespace example
