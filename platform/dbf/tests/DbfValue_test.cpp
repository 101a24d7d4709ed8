// The tag sort on fixed-width byte keys against sorting the keys as strings.
#include "DbfValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace pd::dbf;

namespace {

// The general order: (key, slot) pairs sorted as strings and numbers.
std::vector<int> generalOrder(const std::vector<std::string>& keys)
{
    std::vector<std::pair<std::string, int>> keyed;
    for (size_t i = 0; i < keys.size(); ++i)
        keyed.emplace_back(keys[i], int(i));
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> out;
    for (auto& kv : keyed)
        out.push_back(kv.second);
    return out;
}

std::vector<int> fixedOrder(const std::vector<std::string>& keys, size_t width)
{
    std::string flat;
    for (const std::string& k : keys) {
        EXPECT_EQ(k.size(), width);
        flat += k;
    }
    std::vector<int> out(keys.size());
    sortFixedKeys(flat.data(), width, keys.size(), out.data());
    // The same order with the keys written in it.
    std::vector<int> again(keys.size());
    std::string sorted(flat.size(), '?');
    sortFixedKeys(flat.data(), width, keys.size(), again.data(), sorted.data());
    EXPECT_EQ(again, out);
    std::string expected;
    for (int slot : out)
        expected += keys[size_t(slot)];
    EXPECT_EQ(sorted, expected);
    return out;
}

Field makeField(char disk, int width, int decimals, int offset)
{
    Field f;
    f.disk = disk;
    f.def.width = width;
    f.def.decimals = decimals;
    f.offset = offset;
    return f;
}

} // namespace

TEST(DbfKeySort, RandomBytesOfEveryWidthSortAsStrings)
{
    // Few distinct bytes, so that keys share long prefixes and often tie;
    // bytes above 0x7F must sort after the others.
    const char alphabet[] = {'\0', ' ', '0', 'A', 'a', '\x7F', '\x80', '\xFF'};
    std::mt19937 rng(45);
    for (size_t width : {1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 25, 30, 41}) {
        for (int round = 0; round < 20; ++round) {
            const size_t n = rng() % 300;
            std::vector<std::string> keys;
            for (size_t i = 0; i < n; ++i) {
                if (i > 0 && rng() % 4 == 0) { // a repeat, or a near repeat
                    std::string k = keys[rng() % i];
                    if (rng() % 2)
                        k[rng() % width] = alphabet[rng() % sizeof alphabet];
                    keys.push_back(k);
                    continue;
                }
                std::string k(width, ' ');
                for (char& c : k)
                    c = alphabet[rng() % (rng() % 3 == 0 ? sizeof alphabet : 3)];
                keys.push_back(k);
            }
            if (round % 2 && n > 0) { // a start and an end all keys share
                const size_t lead = rng() % width, tail = rng() % (width - lead + 1);
                for (std::string& k : keys) {
                    std::copy(keys[0].begin(), keys[0].begin() + long(lead), k.begin());
                    std::copy(keys[0].end() - long(tail), keys[0].end(), k.end() - long(tail));
                }
            }
            ASSERT_EQ(fixedOrder(keys, width), generalOrder(keys)) << "width " << width << ", round " << round;
        }
    }
}

TEST(DbfKeySort, KeysOfTagFieldsHaveOneWidthAndSortAsStrings)
{
    // A tag over C 6, N 8.2, D, L and N 4 with values, blanks and bad bytes.
    const std::vector<Field> fields = {makeField('C', 6, 0, 0), makeField('N', 8, 2, 6), makeField('D', 8, 0, 14),
                                       makeField('L', 1, 0, 22), makeField('N', 4, 0, 23)};
    size_t width = 0;
    for (const Field& f : fields)
        width += keyPartWidth(f);
    const std::vector<std::string> texts[] = {
        {"", "A", "AB", "ab", "\xE4", "A B"},
        {"", "0.00", "-0.00", "12.50", "-12.50", "1e3", "abc", "99999.99", "-9999.99", "  7"},
        {"", "20240229", "19991231", "00000000", "2024022x"},
        {" ", "T", "F", "Y", "n", "?"},
        {"", "0", "-1", "10", "9999", "-999", "x"},
    };
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::string> keys;
        const size_t n = rng() % 200;
        for (size_t i = 0; i < n; ++i) {
            std::string key;
            for (size_t fi = 0; fi < fields.size(); ++fi) {
                const Field& f = fields[fi];
                std::string raw = texts[fi][rng() % texts[fi].size()];
                raw.resize(size_t(f.def.width), ' ');
                if (f.disk == 'N') // right-aligned as stored
                    raw = std::string(raw.size() - raw.find_last_not_of(' ') - 1, ' ') +
                          raw.substr(0, raw.find_last_not_of(' ') + 1);
                appendKeyPart(key, f, raw);
            }
            ASSERT_EQ(key.size(), width);
            keys.push_back(key);
        }
        ASSERT_EQ(fixedOrder(keys, width), generalOrder(keys)) << "round " << round;
    }
}

TEST(DbfKeySort, ManyKeysSortAsStrings)
{
    // Enough keys for the radix sort; a start all share, few distinct values
    // (many ties) and bytes of every kind.
    std::mt19937 rng(3);
    for (size_t width : {3, 9, 12, 14, 30}) {
        std::vector<std::string> keys(120000, std::string(width, 'M'));
        for (std::string& k : keys)
            for (size_t i = width > 8 && width < 14 ? width - 8 : 1; i < width; ++i)
                k[i] = char(rng() % 4 == 0 ? rng() % 256 : '0' + rng() % 3);
        ASSERT_EQ(fixedOrder(keys, width), generalOrder(keys)) << "width " << width;
    }
}
