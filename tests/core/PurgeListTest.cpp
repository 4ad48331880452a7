#include "core/PurgeList.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kelvane {

namespace {

std::vector<std::string> readBack(const PurgeList& list) {
    std::vector<std::string> names;
    list.forEach([&names](EntryName name) {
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
    std::thread other([&] { first = readBack(list); });
    const std::vector<std::string> second = readBack(list);
    other.join();
    EXPECT_EQ(first, names);
    EXPECT_EQ(second, names);
}

}  // namespace kelvane
