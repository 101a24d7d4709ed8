/*
 * Builds per-id table names only from the fixed prefix list and a five-digit id, and returns empty
 * for anything else. The prefix is upper-cased before the check, so "rnc" matches.
 */
#include "PerIDTables.h"

QStringList PerIDTablePrefixList()
{
    return {"RNC", "RNG", "GRR", "GRS", "GRC", "TMS", "TMF", "TMC", "CRD", "MCL", "PNC"};
}

bool IsPerIDText(const QString& id)
{
    if (id.size() != 5)
        return false;
    for (QChar c : id)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString PerIDTableName(const QString& prefix, const QString& id)
{
    const QString p = prefix.toUpper();
    if (!PerIDTablePrefixList().contains(p) || !IsPerIDText(id))
        return {};
    return p + id + QStringLiteral(".dbf");
}
