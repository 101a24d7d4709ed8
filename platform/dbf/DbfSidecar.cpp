/*
 * Keeps the sidecar text that holds field marks, required flags and tags, grouped by table stamp.
 * readSidecarSections splits the file into sections at each STAMP line. applySidecar reads those
 * sections, applies only the ones whose stamp matches the table to the fields, and collects their
 * tags. On the writing side, sidecarSection builds one table's section, sidecarBytes joins the
 * sections, and writeSidecar replaces the file, or removes it when nothing is left to keep.
 */
#include "DbfSidecar.h"

#include "CaseFile.h"
#include "DbfFile.h"
#include "DbfText.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace pd::dbf {

namespace {

constexpr const char* kMagic = "PDDBF-SIDECAR 1";

// Gives 16 lowercase hex digits, zero-padded; 255 gives "00000000000000ff". readSidecarSections
// parses this back in base 16.
std::string hex16(uint64_t v)
{
    // Sixteen digits plus the terminating null.
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}

} // namespace

std::string sidecarPathFor(const std::string& tablePath) { return resolveFileNoCase(tablePath + kDbfSidecarSuffix); }

SidecarSection sidecarSection(uint64_t stamp, const std::vector<Field>& fields, const std::vector<Tag>& tags)
{
    SidecarSection s{stamp, {}};
    for (const Field& f : fields) {
        if (f.def.type == DbfFieldType::Integer)
            s.lines += "I " + f.def.name + "\r\n";
        if (f.def.required)
            s.lines += "REQUIRED " + f.def.name + "\r\n";
    }
    for (const Tag& t : tags)
        s.lines += "TAG " + t.name + " " + t.expression + "\r\n";
    return s;
}

std::vector<SidecarSection> readSidecarSections(const std::string& table, const std::string& tablePath)
{
    std::vector<SidecarSection> out;
    std::string sp = findFileNoCase(tablePath + kDbfSidecarSuffix);
    if (sp.empty())
        return out;
    std::ifstream in(sp, std::ios::binary);
    std::string line;
    bool first = true;
    // An empty file never enters this loop, so it gives no sections and no error.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first) {
            first = false;
            if (line != kMagic)
                throw DbfError(table, "the index file " + fileNameOf(sp) + " is not one this program wrote");
            continue;
        }
        // An rfind at position 0 tests only for the "STAMP " prefix.
        if (line.rfind("STAMP ", 0) == 0) {
            std::string_view h = trim(std::string_view(line).substr(6));
            uint64_t v = 0;
            // Checking that r.ptr reached the end rejects trailing junk such as "12zz", which
            // would otherwise parse as 0x12.
            auto r = std::from_chars(h.data(), h.data() + h.size(), v, 16);
            // An unreadable stamp matches no table.
            out.push_back({r.ec == std::errc() && r.ptr == h.data() + h.size() ? v : ~uint64_t(0), {}});
            continue;
        }
        // Lines before any STAMP open a section with stamp 0.
        if (out.empty())
            out.push_back({0, {}});
        out.back().lines += line + "\r\n";
    }
    return out;
}

std::vector<Tag> applySidecar(const std::string& table, const std::string& tablePath, uint64_t stamp,
                              std::vector<Field>& fields)
{
    std::vector<Tag> tags;
    // Several sections with the same stamp are all applied, in file order. A later TAG of the same
    // name wins.
    for (const SidecarSection& sec : readSidecarSections(table, tablePath)) {
        if (sec.stamp != stamp)
            continue;
        std::istringstream lines(sec.lines);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::istringstream ls(line);
            std::string word, name;
            ls >> word >> name;
            if (word == "I" || word == "REQUIRED") {
                int i = findField(fields, name);
                if (i < 0)
                    continue;
                Field& f = fields[size_t(i)];
                if (word == "REQUIRED")
                    f.def.required = true;
                else if (f.disk == 'N' && f.def.decimals == 0)
                    f.def.type = DbfFieldType::Integer;
            } else if (word == "TAG") {
                std::string expr;
                // The expression is the rest of the line after the name, so it may contain spaces.
                std::getline(ls, expr);
                expr = std::string(trim(expr));
                try {
                    Tag tag{name, expr, tagFields(table, fields, name, expr)};
                    bool replaced = false;
                    // Names are compared without regard to case. A replaced tag keeps its place in
                    // the list.
                    for (Tag& t : tags)
                        if (equalNoCase(t.name, name)) {
                            t = tag;
                            replaced = true;
                        }
                    if (!replaced)
                        tags.push_back(tag);
                } catch (const DbfError&) {
                    // a tag over a field the table no longer has
                }
            }
        }
    }
    return tags;
}

std::string sidecarBytes(const std::vector<SidecarSection>& sections)
{
    std::string text;
    for (const SidecarSection& s : sections)
        if (!s.lines.empty())
            text += "STAMP " + hex16(s.stamp) + "\r\n" + s.lines;
    // The magic line is added only when some section has lines. An empty result tells writeSidecar
    // to remove the file.
    return text.empty() ? text : std::string(kMagic) + "\r\n" + text;
}

void writeSidecar(const std::string& table, const std::string& tablePath, const std::vector<SidecarSection>& sections)
{
    const std::string bytes = sidecarBytes(sections);
    if (bytes.empty()) {
        // If there is no sidecar file, there is nothing to remove and no folder change to report.
        if (findFileNoCase(tablePath + kDbfSidecarSuffix).empty())
            return;
        removeFileNoCase(tablePath + kDbfSidecarSuffix);
        if (!isWorkTable(table))
            folderChanged(folderOf(tablePath));
        return;
    }
    replaceFile(table, sidecarPathFor(tablePath), bytes, std::string::npos, false);
}

} // namespace pd::dbf
