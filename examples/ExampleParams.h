#pragma once
// The parameter file of the example site: sections "[type name]" (or "[type]")
// holding "key = value" lines; "#" starts a comment; blank lines are ignored.
// A key may repeat (list entries keep their order).

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <utility>
#include <vector>

namespace example {

struct TParamSection {
    QString Type;   // "site", "chemical", "well", ...
    QString Name;   // the rest of the header ("PCE", "MW-1"); may be empty
    int Line = 0;
    std::vector<std::pair<QString, QString>> Values;

    bool Has(const QString& key) const;
    // The last value of the key. Throws TParamError when it is missing.
    QString Text(const QString& key) const;
    QString Text(const QString& key, const QString& fallback) const;
    // A number ('.' decimal point). Throws TParamError when missing or not a number.
    double Number(const QString& key) const;
    double Number(const QString& key, double fallback) const;
    int Integer(const QString& key, int fallback) const;
    QStringList All(const QString& key) const;
};

class TParamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TExampleParams {
public:
    // Reads the file; throws TParamError naming the line of a fault.
    void Load(const QString& path);
    void Parse(const QString& text, const QString& sourceName = QStringLiteral("parameters"));
    // "type[ name]/key=value": replaces (or adds) the key in the first section
    // of that header. Throws TParamError for a malformed text or no section.
    void Override(const QString& assignment);

    std::vector<TParamSection> Sections;

    // The one section of a type without a name; throws when missing.
    const TParamSection& Section(const QString& type) const;
    std::vector<const TParamSection*> OfType(const QString& type) const;
};

} // namespace example
