#pragma once

// Names each case of a parameterised test after the `name` field of its parameter:
// INSTANTIATE_TEST_SUITE_P(Cases, SomeTest, ::testing::Values(...), CaseName());

#include <gtest/gtest.h>

#include <string>

namespace kelvane {

struct CaseName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& tested) const {
        return tested.param.name;
    }
};

}  // namespace kelvane
