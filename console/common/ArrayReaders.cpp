// Layer-array printers and array control record readers.
#include "cio/ArrayReaders.h"

#include "cio/FloatMath.h"
#include "cio/FormatText.h"
#include "cio/NumberForms.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <type_traits>
#include <vector>

namespace cio {

// ---------------------------------------------------------------- printers

void ucolno(UnitIo& io, int nlbl1, int nlbl2, int nspace, int ncpl, int ndig, int iout)
{
    // A blank record always comes first, even when no label line fits.
    io.put(iout, " ");
    const int n = nlbl2 - nlbl1 + 1;
    const int m = std::min(n, ncpl);
    // width is the length of one full label line: nspace leading columns plus ndig for each label.
    // For iprint's default (nspace 4, ten labels of 12 columns) it is 124.
    const long width = static_cast<long>(nspace) + static_cast<long>(m) * ndig;
    // Label lines are printed only when a full line fits in 130 columns and there are columns to
    // label; otherwise only the dotted rule follows.
    if (width <= 130 && n > 0 && ncpl > 0) {
        // There is one label line per ncpl columns, rounded up: 25 columns at 10 per line need 3
        // lines.
        const int lines = (n - 1) / ncpl + 1;
        int j = nlbl1;
        for (int l = 0; l < lines; ++l) {
            std::string buf(130, ' ');
            // fill is the 1-based column where the current label ends, so each label is
            // right-aligned in its ndig-wide slot after nspace leading columns.
            int fill = nspace;
            for (int c = 0; c < ncpl && j <= nlbl2; ++c, ++j) {
                fill += ndig;
                auto put = [&](int at, int digit) {
                    if (at >= 1 && at <= 130)
                        buf[at - 1] = static_cast<char>('0' + digit);
                };
                // Up to three digits are written, ending at fill, so labels from 1000 on show only
                // their last three digits. put drops any digit that would fall outside columns 1
                // to 130.
                put(fill, j % 10);
                if (j >= 10)
                    put(fill - 1, (j / 10) % 10);
                if (j >= 100)
                    put(fill - 2, (j / 100) % 10);
            }
            // The line is cut at the end of its last label and gets one more leading blank, like
            // the dotted rule below.
            io.put(iout, " " + buf.substr(0, static_cast<std::size_t>(std::clamp(fill, 0, 130))));
        }
    }
    // The rule runs five columns past the label width when that fits, else the full 130 columns: a
    // width of 124 gives 129 dots.
    long dots = width <= 130 ? width + 5 : 130;
    dots = std::clamp(dots, 0L, 130L);
    io.put(iout, " " + std::string(static_cast<std::size_t>(dots), '.'));
}

namespace {

// Prints an nrow by ncol row-major array, each row labelled with its number, and field turns a
// flat index into the text of one value. Without strips, all columns form one part, and a row
// longer than ncap values wraps onto continuation lines indented by five blanks. With strips, the
// columns are cut into blocks of at most ncap, and each block is printed in full under its own
// column heading.
template <class Field>
void printRows(UnitIo& io, int iout, int ncol, int nrow, bool strips, int ncap, int ncpf, int isp, Field field)
{
    std::vector<std::pair<int, int>> parts;
    if (!strips) {
        parts.emplace_back(1, ncol);
    } else {
        // Strips of ncap columns: 25 columns at 10 give (1,10), (11,20), (21,25). The break stops
        // after the strip that reaches ncol.
        for (int j1 = 1; j1 <= ncol; j1 += ncap) {
            parts.emplace_back(j1, std::min(ncol, j1 + ncap - 1));
            if (ncol - j1 < ncap)
                break;
        }
    }
    for (auto [j1, j2] : parts) {
        ucolno(io, j1, j2, isp, ncap, ncpf, iout);
        for (int i = 1; i <= nrow; ++i) {
            std::string line = " " + formatI(i, 3) + " ";
            int count = 0;
            for (int j = j1; j <= j2; ++j) {
                if (!strips && count == ncap) {
                    io.put(iout, line);
                    line = "     ";
                    count = 0;
                }
                line += ' ';
                // The flat index (i-1)*ncol + (j-1) is formed in 64 bits so that large arrays do
                // not overflow int.
                line += field(static_cast<std::int64_t>(i - 1) * ncol + (j - 1));
                ++count;
            }
            io.put(iout, line);
            // In wrap mode, a blank record separates rows when ncol equals ncap.
            if (!strips && ncol == ncap)
                io.put(iout, "");
        }
    }
}

} // namespace

// The magnitude of iprn picks the integer field width (0 means 11) and the number of values per
// line from ncapOf; its sign picks the strip layout. Values outside -5..5 fall back to 0. Each
// slot is one column wider than the field because printRows puts a blank before every value.
// Example: iprn 3 prints I3 fields, 30 per line.
void iprint(UnitIo& io, const std::int32_t* ia, int ncol, int nrow, int iprn, int iout)
{
    if (iprn > 5 || iprn < -5)
        iprn = 0;
    static const int ncapOf[6] = {10, 60, 40, 30, 25, 20};
    const int code = iprn < 0 ? -iprn : iprn;
    const int width = code == 0 ? 11 : code;
    const int ncap = ncapOf[code];
    printRows(io, iout, ncol, nrow, iprn < 0, ncap, width + 1, 4,
              [&](std::int64_t at) { return formatI(ia[at], width); });
}

void rprint(UnitIo& io, const float* buff, int ncol, int nrow, int iprn, int iout)
{
    // iprn is clamped to -12..12 and 0 becomes 12, so every code from 1 to 12 reaches one of the
    // branches below.
    if (iprn > 12)
        iprn = 12;
    else if (iprn < -12)
        iprn = -12;
    else if (iprn == 0)
        iprn = 12;
    const int code = iprn < 0 ? -iprn : iprn;
    int ncap, ncpf, isp;
    std::function<std::string(float)> form;
    // The code chooses values per line, slot width, heading indent and form. Codes 1 and 2 use G
    // forms. Codes 3 to 6 use width 7 with code-2 decimals (3 gives one decimal). Codes 7 to 11
    // use width 5 with code-7 decimals (7 gives none). Code 12 uses a width-11 G form.
    if (code == 1) {
        ncap = 11; ncpf = 11; isp = 0;
        form = [](float v) { return formatG(v, 10, 3, 1); };
    } else if (code == 2) {
        ncap = 9; ncpf = 14; isp = 0;
        form = [](float v) { return formatG(v, 13, 6, 1); };
    } else if (code <= 6) {
        ncap = 15; ncpf = 8; isp = 3;
        form = [code](float v) { return formatF(v, 7, code - 2); };
    } else if (code <= 11) {
        ncap = 20; ncpf = 6; isp = 3;
        form = [code](float v) { return formatF(v, 5, code - 7); };
    } else {
        ncap = 10; ncpf = 12; isp = 0;
        form = [](float v) { return formatG(v, 11, 4, 1); };
    }
    printRows(io, iout, ncol, nrow, iprn < 0, ncap, ncpf, isp,
              [&](std::int64_t at) { return form(buff[at]); });
}

// ---------------------------------------------------------------- array readers

namespace {

// Per-type text for readArray: routine names the reader in error messages, and constant formats
// the value echoed for a constant array.
template <class T>
struct ArrayKind;

template <>
struct ArrayKind<float> {
    static constexpr const char* routine = "[RARRAY]";
    static std::string constant(float v) { return formatG(v, 15, 7); }
};

template <>
struct ArrayKind<std::int32_t> {
    static constexpr const char* routine = "[IARRAY]";
    static std::string constant(std::int32_t v) { return formatI(v, 15); }
};

void checkRead(TextIn& t, IoStat st)
{
    if (st != IoStat::Ok)
        ioFail(t.describe(st));
}

// Blanks around the 20-column format field are removed before parsing. An all-blank field leaves
// empty text, which the Format parser rejects by throwing.
Format parseFormat(const std::string& fmtin)
{
    std::string text = fmtin;
    text.erase(0, text.find_first_not_of(' '));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return Format(text);
}

// One formatted read per row, each beginning on a new line.
template <class T>
void readRows(TextIn& t, const Format& fmt, T* a, int ii, int jj)
{
    // Row i fills a[i*jj] through a[i*jj + jj - 1]. A separate formatted read per row makes every
    // row start on a new record.
    for (int i = 0; i < ii; ++i) {
        InList l;
        l.add(std::span<T>(a + static_cast<std::int64_t>(i) * jj, static_cast<std::size_t>(jj)));
        checkRead(t, t.readFormatted(fmt, l));
    }
}

// Reads one control record from unit in: columns 1-10 hold the form code iread, 11-20 a constant,
// 21-40 a format and 41-50 a print code. iread 0 fills the array with the constant. A negative
// code reads unformatted from unit -iread. 100 reads formatted from in; 101 (blocks), 102 (zones)
// and 103 (free format) also read from in. Any other positive code reads formatted from that unit.
// After a read, a nonzero constant scales every value, and a non-negative print code prints the
// array.
template <class T>
void readArray(UnitIo& io, T* a, const std::string& aname, int ii, int jj, int k, int in, int iout)
{
    using K = ArrayKind<T>;
    const std::string line = readRecord(io, in);
    std::int32_t iread = 0, iprn = 0;
    T cnst{};
    std::string why;
    bool ok = fieldInt(line, 1, 10, iread, &why);
    if constexpr (std::is_same_v<T, float>)
        ok = ok && fieldReal(line, 11, 10, 0, cnst, &why);
    else
        ok = ok && fieldInt(line, 11, 10, cnst, &why);
    ok = ok && fieldInt(line, 41, 10, iprn, &why);
    if (!ok) {
        std::string title = aname.substr(0, aname.find_last_not_of(' ') + 1);
        fieldFail(io, in, "invalid array control record for " + title + ", " + why);
    }
    const std::string fmtin = fixedField(line, 21, 20);
    const std::string name = padText(aname, 24);
    const std::int64_t n = static_cast<std::int64_t>(ii) * jj;

    // A constant array is filled, echoed and returned at once; it is neither scaled nor printed.
    if (iread == 0) {
        std::fill(a, a + n, cnst);
        std::string echo = std::string(39, ' ') + name + " =" + K::constant(cnst);
        if (k > 0)
            echo += " FOR LAYER" + formatI(k, 3);
        io.put(iout, echo);
        return;
    }

    // File forms open their file before the heading is written.
    int unit = in;
    // Form codes 100 to 103 read from the control unit. Every other nonzero code names a file
    // unit, which is opened here if it is not open yet.
    if (iread < 0 || (iread > 0 && (iread < 100 || iread > 103))) {
        // The most negative int32 has no positive counterpart, so it cannot be turned into a unit
        // number.
        if (iread == INT32_MIN)
            ioFail("invalid unit in array control record");
        unit = iread < 0 ? -iread : iread;
        if (!io.isOpen(unit)) {
            std::string flname;
            openfl(io, iread, 1, flname, 0, std::string(30, ' '));
        }
    }

    // Echo heading.
    const std::string layer = k > 0 ? " FOR LAYER" + formatI(k, 3) : "";
    std::string rest;
    int blanks = 0;
    // Heading indents differ by form and by whether a layer is named. The heading is followed by
    // an underline of dashes of equal length.
    if (iread < 0) {
        blanks = k > 0 ? 33 : 40;
        rest = k > 0 ? layer + " READ UNFORMATTED" + " ON UNIT" + formatI(unit, 3)
                     : " READ UNFORMATTED ON UNIT" + formatI(unit, 3);
    } else if (iread == 101 || iread == 102 || iread == 103) {
        blanks = k > 0 ? 29 : 35;
        const char* how = iread == 101 ? " USING BLOCK FORMAT" : iread == 102 ? " USING ZONAL FORMAT" : " USING FREE FORMAT";
        rest = layer + " READ ON UNIT" + formatI(unit, 3) + how;
    } else {
        blanks = k > 0 ? 21 : 27;
        rest = layer + " READ ON UNIT" + formatI(unit, 3) + " USING FORMAT: \"" + fmtin + "\"";
    }
    const std::string body = name + rest;
    io.put(iout, " ");
    io.put(iout, std::string(static_cast<std::size_t>(blanks), ' ') + body);
    io.put(iout, std::string(static_cast<std::size_t>(blanks), ' ') + std::string(body.size(), '-'));

    // The unformatted form advances two records, failing with a message on end of file or error.
    // It then takes all n values from the record reached; a record holding fewer than n values
    // stops the run.
    if (iread < 0) {
        RecordReader& r = io.rec(unit).records();
        for (int rec = 0; rec < 2; ++rec) {
            IoStat st = r.next();
            if (st != IoStat::Ok)
                ioFail(r.name() + ": " + (st == IoStat::End ? "end of file" : r.errorText()) +
                       " while reading " + aname);
        }
        bool got;
        if constexpr (std::is_same_v<T, float>)
            got = r.getFloats(std::span<float>(a, static_cast<std::size_t>(n)));
        else
            got = r.getInts(std::span<std::int32_t>(a, static_cast<std::size_t>(n)));
        if (!got)
            ioFail(r.name() + ": record " + std::to_string(r.recordNumber()) + " too short for " + aname);
    } else if (iread == 101) {
        // Block form: a count, then for each block its first row, last row, first column, last
        // column and a value, read list-directed from in. Later blocks overwrite earlier ones, and
        // cells that no block covers keep what a held before.
        TextIn& t = io.in(in);
        std::int32_t nblock = 0;
        checkRead(t, t.list(nblock));
        for (std::int32_t b = 0; b < nblock; ++b) {
            std::int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0;
            T v{};
            checkRead(t, t.list(i1, i2, j1, j2, v));
            // A block with a reversed row or column range is skipped without a message. A block
            // reaching outside the ii by jj array stops the run.
            if (i1 > i2 || j1 > j2)
                continue;
            if (i1 < 1 || i2 > ii || j1 < 1 || j2 > jj) {
                io.say(" ERROR: BLOCK OUTSIDE THE ARRAY IN SUBROUTINE " + std::string(K::routine) + ": " +
                       aname + " ROWS" + formatI(i1, 6) + " TO" + formatI(i2, 6) + ", COLUMNS" +
                       formatI(j1, 6) + " TO" + formatI(j2, 6));
                io.say(" THE ARRAY HAS" + formatI(ii, 6) + " ROW(S) AND" + formatI(jj, 6) +
                       " COLUMN(S).");
                stopRun(io);
            }
            for (std::int32_t i = i1; i <= i2; ++i)
                for (std::int32_t j = j1; j <= j2; ++j)
                    a[static_cast<std::int64_t>(i - 1) * jj + (j - 1)] = v;
        }
    } else if (iread == 102) {
        // Zonal form: the zone count, then that many zone values into the shared table io.zv or
        // io.izv, then an array of zone codes read row by row with the given format.
        TextIn& t = io.in(in);
        std::int32_t nzones = 0;
        checkRead(t, t.list(nzones));
        if (nzones > 200) {
            if constexpr (std::is_same_v<T, std::int32_t>)
                io.say("");
            io.say(" ERROR: MAXIMUM NUMBER OF ZONES EXCEEDED");
            io.say(std::string(" INCREASE DIMENSION OF [NZMAX] IN SUBROUTINE ") + K::routine);
            stopRun(io);
        }
        T* table;
        if constexpr (std::is_same_v<T, float>)
            table = io.zv.data();
        else
            table = io.izv.data();
        // With no zones, the record that would hold the table is skipped.
        if (nzones > 0) {
            InList l;
            l.add(std::span<T>(table, static_cast<std::size_t>(nzones)));
            checkRead(t, t.readList(l));
        } else {
            checkRead(t, t.skipLine());
        }
        readRows(t, parseFormat(fmtin), a, ii, jj);
        // Each code k becomes table[k-1], and code 0 becomes zero: with table 2.5, 4, 7, code 2
        // gives 4. A non-finite code, or one outside 0..nzones, stops the run and names its
        // 1-based row and column.
        for (std::int64_t e = 0; e < n; ++e) {
            std::int64_t code;
            bool finite = true;
            if constexpr (std::is_same_v<T, float>) {
                finite = std::isfinite(a[e]);
                code = truncToInt64(a[e]);
            } else {
                code = a[e];
            }
            if (!finite || code < 0 || code > nzones) {
                const std::int64_t row = e / jj + 1, col = e % jj + 1;
                io.say(" ERROR: ZONE CODE OUTSIDE 0 TO [NZONES] IN SUBROUTINE " + std::string(K::routine) + ": " +
                       aname + " ROW" + formatI(row, 6) + ", COLUMN" + formatI(col, 6));
                io.say(" [NZONES] =" + formatI(nzones, 4));
                stopRun(io);
            }
            a[e] = code == 0 ? T{} : table[code - 1];
        }
    } else if (iread == 103) {
        TextIn& t = io.in(in);
        InList l;
        l.add(std::span<T>(a, static_cast<std::size_t>(n)));
        checkRead(t, t.readList(l));
    } else {
        TextIn& t = io.in(iread == 100 ? in : unit);
        readRows(t, parseFormat(fmtin), a, ii, jj);
    }

    // A zero constant means no scaling rather than multiplying by zero. Integer products are
    // formed in 64 bits before narrowing.
    if (cnst != T{}) {
        for (std::int64_t e = 0; e < n; ++e) {
            if constexpr (std::is_same_v<T, float>)
                a[e] = a[e] * cnst;
            else
                a[e] = static_cast<std::int32_t>(static_cast<std::int64_t>(a[e]) * cnst);
        }
    }
    // A negative print code suppresses printing. The printers take jj as the column count and ii
    // as the row count.
    if (iprn >= 0) {
        if constexpr (std::is_same_v<T, float>)
            rprint(io, a, jj, ii, iprn, iout);
        else
            iprint(io, a, jj, ii, iprn, iout);
    }
}

} // namespace

void rarray(UnitIo& io, float* a, const std::string& aname, int ii, int jj, int k, int in, int iout)
{
    readArray<float>(io, a, aname, ii, jj, k, in, iout);
}

void iarray(UnitIo& io, std::int32_t* ia, const std::string& aname, int ii, int jj, int k, int in, int iout)
{
    readArray<std::int32_t>(io, ia, aname, ii, jj, k, in, iout);
}

} // namespace cio
