#include "platform/objc/MessageSend.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/objc/RuntimeTestClasses.h"

namespace kelvane {

namespace {

// An object that remembers what its methods were called with.
class RecordingObject : public NSObject {
  public:
    using NSObject::NSObject;
    std::vector<std::string> calls;
};

// The cast is unchecked, so methods that record may only be sent to RecordingObject instances.
void recordCall(id self, const std::string& call) {
    static_cast<RecordingObject*>(self)->calls.push_back(call);
}

// The values 0 to 3 index the arrays of classes and implementations below and are also the answers
// expected from them, so all three orders must agree.
enum Level { Root, Middle, Leaf, Sibling };

struct LookupCase {
    const char* label;
    std::vector<Level> definers;  // classes with their own method; each answers its Level
    Level receiver;
    std::optional<int> expected;  // nullopt: no class in the chain implements it
};

// GoogleTest finds this by argument-dependent lookup and prints the label in place of the raw
// bytes of the struct.
void PrintTo(const LookupCase& lookup, std::ostream* out) {
    *out << lookup.label;
}

class LookupTest : public ClassChainTest, public testing::WithParamInterface<LookupCase> {
  protected:
    Class classAt(Level level) const {
        std::array<Class, 4> classes{root, middle, leaf, sibling};
        return classes[level];
    }
};

TEST_P(LookupTest, SendRunsTheNearestImplementationInTheChain) {
    const LookupCase& lookup = GetParam();
    std::array<IMP, 4> answers{toIMP(answer<Root>), toIMP(answer<Middle>), toIMP(answer<Leaf>),
                               toIMP(answer<Sibling>)};
    SEL name = sel_registerName("value");
    for (Level definer : lookup.definers) {
        // Each definer gets the function that answers its own level: for "OverrideWins" root
        // answers 0 and middle answers 1, so a send to a leaf object must give 1.
        ASSERT_TRUE(class_addMethod(classAt(definer), name, answers[definer], "i@:"));
    }
    NSObject receiver(classAt(lookup.receiver));

    // Tests whether a value is present, not whether it is nonzero: an expected Root is 0 and still
    // takes this branch.
    if (lookup.expected) {
        EXPECT_EQ(objc_msgSend<int>(&receiver, name), *lookup.expected);
    } else {
        // Looked up instead of sent, because sending a selector that no class implements stops the
        // process.
        EXPECT_EQ(class_getMethodImplementation(classAt(lookup.receiver), name), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Chains, LookupTest,
    testing::Values(LookupCase{"OwnMethod", {Root}, Root, Root},
                    LookupCase{"InheritedFromParent", {Root}, Middle, Root},
                    LookupCase{"InheritedFromGrandparent", {Root}, Leaf, Root},
                    LookupCase{"OverrideWins", {Root, Middle}, Leaf, Middle},
                    LookupCase{"OverrideLeavesSuperclass", {Root, Middle}, Root, Root},
                    LookupCase{"OverrideLeavesSibling", {Root, Middle}, Sibling, Root},
                    LookupCase{"SubclassMethodNotSeenAbove", {Leaf}, Middle, std::nullopt},
                    LookupCase{"SiblingMethodNotSeen", {Sibling}, Leaf, std::nullopt},
                    LookupCase{"NoMethodAnywhere", {}, Leaf, std::nullopt}),
    [](const testing::TestParamInfo<LookupCase>& param) { return param.param.label; });

TEST_F(ClassChainTest, ReplacementIsSeenByLaterSendsAndGivesTheOldImplementation) {
    SEL name = sel_registerName("value");
    ASSERT_TRUE(class_addMethod(root, name, toIMP(answer<1>), "i@:"));
    NSObject rootObject(root);
    NSObject leafObject(leaf);
    // Sending once before the replacement means that a lookup result remembered for leaf would
    // show up as a stale answer afterwards.
    ASSERT_EQ(objc_msgSend<int>(&leafObject, name), 1);

    IMP replaced = method_setImplementation(ownMethod(root, name), toIMP(answer<2>));

    EXPECT_EQ(replaced, toIMP(answer<1>));
    EXPECT_EQ(objc_msgSend<int>(&rootObject, name), 2);
    EXPECT_EQ(objc_msgSend<int>(&leafObject, name), 2);
    EXPECT_EQ(method_getImplementation(ownMethod(root, name)), toIMP(answer<2>));
}

// A subclass given its own method that calls the inherited implementation first, the way an
// interposer adds a method where the class only inherits one.
IMP inheritedImplementation = nullptr;

void rootImplementation(id self, SEL) {
    recordCall(self, "root");
}

// Casts the stored pointer back to the function's real signature before calling it. The inherited
// call comes first, so "root" is recorded before "middle".
void middleImplementation(id self, SEL selector) {
    reinterpret_cast<void (*)(id, SEL)>(inheritedImplementation)(self, selector);
    recordCall(self, "middle");
}

TEST_F(ClassChainTest, SubclassMethodLeavesTheSuperclassMethodAlone) {
    SEL name = sel_registerName("becomeKeyWindow");
    ASSERT_TRUE(class_addMethod(root, name, toIMP(rootImplementation), "v@:"));
    Method inherited = ownMethod(root, name);
    // Must be set before a leaf object receives the message, since middleImplementation calls
    // through this pointer and it starts out null.
    inheritedImplementation = method_getImplementation(inherited);

    // Reuses the inherited encoding, so the added method describes the same signature as the one
    // it covers.
    ASSERT_TRUE(class_addMethod(middle, name, toIMP(middleImplementation),
                                method_getTypeEncoding(inherited)));

    RecordingObject rootObject(root);
    RecordingObject leafObject(leaf);
    RecordingObject siblingObject(sibling);
    objc_msgSend(&rootObject, name);
    objc_msgSend(&leafObject, name);
    objc_msgSend(&siblingObject, name);
    EXPECT_EQ(rootObject.calls, (std::vector<std::string>{"root"}));
    EXPECT_EQ(leafObject.calls, (std::vector<std::string>{"root", "middle"}));
    // The sibling inherits from root and not from middle, so the added method must not reach it.
    EXPECT_EQ(siblingObject.calls, (std::vector<std::string>{"root"}));
    EXPECT_EQ(method_getImplementation(inherited), toIMP(rootImplementation));
    EXPECT_STREQ(method_getTypeEncoding(ownMethod(middle, name)), "v@:");
}

// The parameters after the selector match the "i*" in the encoding given below: an int and a C
// string.
void recordArguments(id self, SEL selector, int number, const char* text) {
    recordCall(self,
               std::string(sel_getName(selector)) + " " + std::to_string(number) + " " + text);
}

TEST_F(ClassChainTest, SendPassesReceiverSelectorAndArguments) {
    SEL name = sel_registerName("record:text:");
    ASSERT_TRUE(class_addMethod(root, name, toIMP(recordArguments), "v@:i*"));
    RecordingObject object(leaf);

    objc_msgSend(&object, name, 7, "seven");

    // The selector name, the number and the text are joined by spaces: "record:text:", 7 and
    // "seven" give "record:text: 7 seven".
    EXPECT_EQ(object.calls, (std::vector<std::string>{"record:text: 7 seven"}));
    EXPECT_EQ(object_getClass(&object), leaf);
}

TEST(MessageSendTest, MessageToNilDoesNothingAndGivesAnEmptyResult) {
    SEL name = sel_registerName(uniqueName("neverImplemented").c_str());

    objc_msgSend(nullptr, name);
    EXPECT_EQ(objc_msgSend<int>(nullptr, name), 0);
    // The empty result follows the requested type: 0 for int, an empty string for std::string,
    // even when arguments are passed.
    EXPECT_EQ(objc_msgSend<std::string>(nullptr, name, 1), "");
    EXPECT_EQ(object_getClass(nullptr), nullptr);
}

TEST(MessageSendDeathTest, UnrecognizedSelectorStopsTheProcess) {
    // In this style the child process runs the test binary afresh instead of continuing from a
    // fork, which is more reliable when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Class cls = makeClass(nullptr, uniqueName("Class"));
    // The class has neither methods nor a superclass, so the lookup has nowhere left to go.
    NSObject object(cls);

    EXPECT_DEATH(objc_msgSend(&object, sel_registerName("missingMethod:")),
                 "unrecognized selector missingMethod: sent to instance");
}

}  // namespace

}  // namespace kelvane
