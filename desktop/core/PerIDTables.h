#pragma once
// Names of the per-id tables: a family prefix followed by a five-digit id
// (RNC00001.dbf, TMS00002.dbf, ...). Every routine that makes, opens or
// removes such a table forms its name here, so no other file can be named.

#include <QString>
#include <QStringList>

// The per-id table families: RNC, RNG, GRR, GRS, GRC, TMS, TMF, TMC, CRD, MCL, PNC.
QStringList PerIDTablePrefixList();
// True for exactly five digits.
bool IsPerIDText(const QString& id);
// "<PREFIX><id>.dbf" for a known prefix (any case) and a five-digit id;
// empty otherwise.
QString PerIDTableName(const QString& prefix, const QString& id);
