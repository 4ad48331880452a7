/*
 * Checks what the bundle proxy reports about the host process's application groups and their
 * containers. The first test reads the host as the SandboxTest fixture leaves it; the others call
 * describeGroups, which swaps in a changed host description, and then ask the proxy. The proxy is
 * expected to look the description up at each question, so it may be made before or after the
 * change.
 */
#include "platform/foundation/LSBundleProxy.h"

#include <gtest/gtest.h>

#include "platform/foundation/HostProcess.h"
#include "tests/support/SandboxTest.h"

namespace kelvane {

namespace {

class LSBundleProxyTest : public SandboxTest {
  protected:
    // Starts from the current description and replaces just the two group fields, so the rest of
    // the host stays as the fixture set it.
    void describeGroups(std::vector<std::string> groups,
                        std::map<std::string, std::string> containers) {
        HostProcessDescription description = HostProcess::current();
        description.applicationGroups = std::move(groups);
        description.groupContainers = std::move(containers);
        describeHost(std::move(description));
    }
};

TEST_F(LSBundleProxyTest, HostWithoutGroupsHasNoEntitlementsAndNoContainers) {
    auto proxy = LSBundleProxy::bundleProxyForCurrentProcess();
    ASSERT_NE(proxy, nullptr);
    // With no groups the answer is an absent value, not an empty map.
    EXPECT_EQ(proxy->entitlements(), std::nullopt);
    EXPECT_EQ(proxy->groupContainerURLs(), std::nullopt);
}

TEST_F(LSBundleProxyTest, ListsTheApplicationGroupsInEntitlementOrder) {
    // These names are not in alphabetical order, so a sorted result would fail.
    describeGroups({"group.second.first", "group.a.later"}, {});
    const auto entitlements = LSBundleProxy::bundleProxyForCurrentProcess()->entitlements();
    ASSERT_TRUE(entitlements.has_value());
    EXPECT_EQ(*entitlements, (LSEntitlements{{"com.apple.security.application-groups",
                                              {"group.second.first", "group.a.later"}}}));
}

TEST_F(LSBundleProxyTest, MapsEachGroupWithAContainerToItsFileURL) {
    // group.two has no container and must be left out of the result, not mapped to an empty URL.
    describeGroups({"group.one", "group.two", "group.three"},
                   {{"group.one", inHome("one")}, {"group.three", inHome("three")}});
    const auto urls = LSBundleProxy::bundleProxyForCurrentProcess()->groupContainerURLs();
    ASSERT_TRUE(urls.has_value());
    EXPECT_EQ(*urls, (std::map<std::string, NSURL>{
                         {"group.one", NSURL::fileURLWithPath(inHome("one"))},
                         {"group.three", NSURL::fileURLWithPath(inHome("three"))}}));
}

TEST_F(LSBundleProxyTest, AnswersFromTheHostDescriptionAtTheTimeOfAsking) {
    // Made before the group exists: a proxy that stored its answers at creation would still report
    // nothing below.
    auto proxy = LSBundleProxy::bundleProxyForCurrentProcess();
    describeGroups({"group.late"}, {{"group.late", inHome("late")}});
    ASSERT_TRUE(proxy->entitlements().has_value());
    EXPECT_EQ(proxy->entitlements()->at(kApplicationGroupsEntitlement),
              std::vector<std::string>{"group.late"});
    EXPECT_EQ(proxy->groupContainerURLs()->at("group.late").path(), inHome("late"));
}

}  // namespace

}  // namespace kelvane
