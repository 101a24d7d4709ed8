/*
 * Reads and writes grids laid out as an identifier line, the column and row counts, the x, y and z
 * ranges, then ny rows of nx values. The strict readers expect each header pair on its own record
 * and a line to skip between rows, which is the layout writeGridStrict produces. The free readers
 * take the eight header numbers and all values list-directed, whatever the line breaks. Callers
 * supply a value span of at least nx*ny elements, stored row by row.
 */
#include "cio/AsciiGrid.h"

#include <bit>

namespace cio {

float gridBlankValue() { return std::bit_cast<float>(std::uint32_t(0x7EFFFFF8u)); }

// Node spacing over nx-1 intervals: xmin 0, xmax 100 and nx 11 give 10.
double gridDx(const GridHeader& h)
{
    return (double(h.xmax) - double(h.xmin)) / (double(h.nx) - 1.0);
}

double gridDy(const GridHeader& h)
{
    return (double(h.ymax) - double(h.ymin)) / (double(h.ny) - 1.0);
}

IoStat readGridHeaderStrict(TextIn& in, GridHeader& h)
{
    std::string line;
    IoStat st = in.readLine(line);
    if (st != IoStat::Ok)
        return st;
    // Only the first 10 characters of the identifier line are kept.
    h.id = line.substr(0, 10);
    if ((st = in.list(h.nx, h.ny)) != IoStat::Ok) return st;
    if ((st = in.list(h.xmin, h.xmax)) != IoStat::Ok) return st;
    if ((st = in.list(h.ymin, h.ymax)) != IoStat::Ok) return st;
    return in.list(h.zmin, h.zmax);
}

IoStat readGridValuesStrict(TextIn& in, const GridHeader& h, std::span<float> values, GridRows order)
{
    if (h.nx < 0 || h.ny < 0 || values.size() < std::size_t(h.nx) * std::size_t(h.ny))
        return IoStat::Error;
    const std::size_t nx = std::size_t(h.nx);
    for (std::int32_t r = 1; r <= h.ny; ++r) {
        // FileOrder keeps file row r in slot r-1. The other order reverses the rows, so with ny 3
        // the first file row lands in slot 2.
        std::size_t row = order == GridRows::FileOrder ? std::size_t(r - 1) : std::size_t(h.ny - r);
        IoStat st = in.list(values.subspan(row * nx, nx));
        if (st != IoStat::Ok)
            return st;
        // The separating line is skipped only between rows, never after the last one.
        if (r < h.ny && (st = in.skipLine()) != IoStat::Ok)
            return st;
    }
    return IoStat::Ok;
}

IoStat readGridHeaderFree(TextIn& in, GridHeader& h)
{
    std::string line;
    IoStat st = in.readLine(line);
    if (st != IoStat::Ok)
        return st;
    h.id = line;
    return in.list(h.nx, h.ny, h.xmin, h.xmax, h.ymin, h.ymax, h.zmin, h.zmax);
}

IoStat readGridRowFree(TextIn& in, std::span<float> row) { return in.list(row); }

IoStat readGridValuesFree(TextIn& in, const GridHeader& h, std::span<float> values)
{
    if (h.nx < 0 || h.ny < 0 || values.size() < std::size_t(h.nx) * std::size_t(h.ny))
        return IoStat::Error;
    const std::size_t nx = std::size_t(h.nx);
    for (std::int32_t r = 0; r < h.ny; ++r) {
        IoStat st = in.list(values.subspan(std::size_t(r) * nx, nx));
        if (st != IoStat::Ok)
            return st;
    }
    return IoStat::Ok;
}

// Writes the eight header numbers as one list line wrapped at lineWidth and each row as one list
// line; a negative nx writes empty rows.
void writeGrid(TextOut& out, const GridHeader& h, std::span<const float> values, int lineWidth)
{
    out.line("DSAA");
    ListLine hdr(lineWidth);
    hdr << int(h.nx) << int(h.ny) << h.xmin << h.xmax << h.ymin << h.ymax << h.zmin << h.zmax;
    out.line(hdr);
    const std::size_t nx = std::size_t(std::max(h.nx, 0));
    for (std::int32_t r = 0; r < h.ny; ++r) {
        ListLine row(lineWidth);
        for (std::size_t i = 0; i < nx; ++i)
            row << values[std::size_t(r) * nx + i];
        out.line(row);
    }
}

void writeGridStrict(TextOut& out, const GridHeader& h, std::span<const float> values)
{
    out.line("DSAA");
    out.line(listText(int(h.nx), int(h.ny)));
    out.line(listText(h.xmin, h.xmax));
    out.line(listText(h.ymin, h.ymax));
    out.line(listText(h.zmin, h.zmax));
    const std::size_t nx = std::size_t(std::max(h.nx, 0));
    for (std::int32_t r = 0; r < h.ny; ++r) {
        if (r > 0)
            out.line("");
        ListLine row(80);
        for (std::size_t i = 0; i < nx; ++i)
            row << values[std::size_t(r) * nx + i];
        out.line(row);
    }
}

} // namespace cio
