#pragma once
// Routines of the transport model that the radial diagrams call. The model
// registers them at start-up; while nothing is registered each hook is empty
// and the diagrams offer no model series.

#include "Declare.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <span>

struct TModelHooks {
    // The 1-based position of the chemical among the simulated species, -1 when
    // it is not simulated (the jj of its data files).
    std::function<int(const QString& chemID, std::span<const TModelSpeciesSpec> species,
                      std::span<const int> indexList, int count)>
        GetSpeciesListPosition;
    // The simulated concentration of a cell block at a save time, as text;
    // messages (a missing file, a corrupt one) are returned for the caller to
    // show outside any paint.
    std::function<void(int saveTimeIndex, int cellBlock, int speciesPosition, QString& text, QStringList& messages)>
        GetAssocStnConcStr;
    // "<n>.  <station name> at X = <x>"; empty with a message for an unknown station.
    std::function<void(int number, const QString& stationID, QString& title, double x)> GetStnAssocTitle;
    // The model editor's save times, as its list shows them (registered by the
    // model editor; while empty the diagrams treat the model as closed).
    std::function<QStringList()> TimeSaveTexts;
};
TModelHooks& ModelHooks();
