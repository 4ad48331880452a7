#include "core/PurgeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "appdata/DataFolderLayout.h"

namespace kelvane {

namespace {

std::vector<std::string> readBack(const PurgeList& list) {
    std::vector<std::string> names;
    list.forEach([&names](EntryName name) {
        // A terminator must follow each name, so that c_str() can go straight to calls that expect
        // a C string.
        EXPECT_EQ(name.c_str()[name.size()], '\0');
        names.emplace_back(name.view());
    });
    return names;
}

}  // namespace

TEST(PurgeListTest, KeepsOnlyPurgeableNamesInOrderAndGivesThemBackWhole) {
    PurgeList list;
    const std::vector<std::string> purgeable = {
        "telegram-cloud-document",
        "telegram-cloud-document-size-4-1-m",
        "telegram-cloud-photo-size-1-2-y",
        "telegram-cloud-document-\xff\xfe-not-utf8\n",
        "telegram-cloud-photo-size" + std::string(230, 'x'),
    };
    for (const std::string& name : {std::string("kept"), std::string("Telegram-cloud-document"),
                                    std::string("telegram-cloud-documen"), std::string()}) {
        EXPECT_FALSE(list.addIfPurgeable(name)) << name;
    }
    for (const std::string& name : purgeable) {
        EXPECT_TRUE(list.addIfPurgeable(name)) << name;
    }
    EXPECT_EQ(list.size(), purgeable.size());
    EXPECT_EQ(readBack(list), purgeable);
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_TRUE(readBack(list).empty());
}

TEST(PurgeListTest, ManyNamesSpanBlocksAndReadBackOnSeveralThreadsAtOnce) {
    PurgeList list;
    std::vector<std::string> names;
    for (int i = 0; i < 200'000; ++i) {
        names.push_back("telegram-cloud-document-2-" + std::to_string(i) + "-" +
                        std::to_string(i * 7));
        ASSERT_TRUE(list.addIfPurgeable(names.back()));
    }
    std::vector<std::string> first;
    // Each thread fills its own vector, and first is compared only after join.
    std::thread other([&] { first = readBack(list); });
    const std::vector<std::string> second = readBack(list);
    other.join();
    EXPECT_EQ(first, names);
    EXPECT_EQ(second, names);
}

TEST(PurgeListTest, ACursorMadeAtAPositionReadsOnFromThatName) {
    PurgeList list;
    std::vector<std::string> names;
    // Names of every prefix and of varied lengths, so that the blocks fill unevenly.
    for (int i = 0; i < 5'000; ++i) {
        names.push_back(std::string(kPurgeablePrefixes[i % 3]) + std::string(i % 300, 'n') +
                        std::to_string(i));
        ASSERT_TRUE(list.addIfPurgeable(names.back()));
    }
    const std::size_t mark = PurgeList::kMarkedPositions;
    for (std::size_t index : {std::size_t{0}, std::size_t{1}, mark - 1, mark, mark + 1, 3 * mark,
                              3 * mark + 17, names.size() - 1, names.size(), names.size() + 9}) {
        PurgeList::Cursor cursor(list, index);
        std::vector<std::string> read;
        while (std::optional<EntryName> name = cursor.next()) {
            read.emplace_back(name->view());
        }
        const std::vector<std::string> rest(names.begin() + std::min(index, names.size()),
                                            names.end());
        EXPECT_EQ(read, rest) << "from " << index;
    }
}

}  // namespace kelvane
