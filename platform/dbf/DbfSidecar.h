#pragma once
// The sidecar "<table file>.pdx": what dBASE III cannot keep (I marks, required
// flags, index tags), as lines of text. Internal to the engine.
//
//   PDDBF-SIDECAR 1
//   STAMP 5f0c...          the stamp of the table the following lines belong to
//   I ORDER_FLD
//   REQUIRED STN_ID
//   TAG ByStnID STN_ID
//
// Only the lines under the table's own stamp count (lines before any STAMP
// belong to stamp 0, i.e. to a table without one). A sidecar may hold the
// sections of an old and a new table while the table is being replaced, so
// whichever table is on disk after a crash finds its own.

#include "DbfFormat.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pd::dbf {

struct SidecarSection {
    uint64_t stamp = 0;
    std::string lines; // "I ...\r\n" etc.; empty: nothing to keep
};

// The sidecar path to use for a table (an existing spelling wins).
std::string sidecarPathFor(const std::string& tablePath);
// The section a table's fields and tags give.
SidecarSection sidecarSection(uint64_t stamp, const std::vector<Field>& fields, const std::vector<Tag>& tags);
// The sections of the table's sidecar; none when there is none. Throws DbfError
// when the file is not a sidecar.
std::vector<SidecarSection> readSidecarSections(const std::string& table, const std::string& tablePath);
// Applies the section of `stamp` to the fields and returns its tags. Entries
// naming fields the table lacks are skipped.
std::vector<Tag> applySidecar(const std::string& table, const std::string& tablePath, uint64_t stamp,
                              std::vector<Field>& fields);
// The sidecar file of the given sections; empty when all of them are.
std::string sidecarBytes(const std::vector<SidecarSection>& sections);
// Replaces the sidecar by the given sections (removed when all are empty).
void writeSidecar(const std::string& table, const std::string& tablePath, const std::vector<SidecarSection>& sections);

} // namespace pd::dbf
