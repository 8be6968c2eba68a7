// The logging interface and the host maths functions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "zt_math_host.h"
#include "ztlog.h"

namespace {

// One message as the sink received it: the logger's name, the level, and the text after
// formatting.
struct Captured {
    std::string logger;
    ztlog::ztLevel_enum level;
    std::string message;
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's sink appends every message to seen_. setSink hands back the sink it replaces,
        // so TearDown can restore it for later tests.
        previous_ = ztlog::api::setSink([this](const std::string& name, ztlog::ztLevel_enum level,
                                               const std::string& text) { seen_.push_back({name, level, text}); });
    }
    void TearDown() override { ztlog::api::setSink(previous_); }
    std::vector<Captured> seen_;
    ztlog::api::ztSink previous_;
};

TEST_F(LogTest, SinkCapturesExactTextAndThresholdFilters) {
    auto logger = ztlog::api::registerLogger("TEST1", true);
    ASSERT_TRUE(logger);
    // Registering TEST1 a second time returns the same logger rather than a new one.
    EXPECT_EQ(ztlog::api::registerLogger("TEST1", true), logger);  // one logger per name
    EXPECT_EQ(logger->level(), ztlog::ztLevel_enum::warn);        // default threshold
    EXPECT_FALSE(logger->shouldLog(ztlog::ztLevel_enum::info));
    EXPECT_TRUE(logger->shouldLog(ztlog::ztLevel_enum::warn));
    EXPECT_TRUE(logger->shouldLog(ztlog::ztLevel_enum::critical));
    // A threshold of warn still refuses off, so off never passes as a message level.
    EXPECT_FALSE(logger->shouldLog(ztlog::ztLevel_enum::off));
    // The sink receives the printf-style result: -3 and 7u give "width -3 > 7\n", with the newline
    // kept.
    ztlog::api::ztLog(logger, ztlog::ztLevel_enum::err, "width %d > %u\n", -3, 7u);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].logger, "TEST1");
    EXPECT_EQ(seen_[0].level, ztlog::ztLevel_enum::err);
    EXPECT_EQ(seen_[0].message, "width -3 > 7\n");
    logger->setLevel(ztlog::ztLevel_enum::info);
    EXPECT_TRUE(logger->shouldLog(ztlog::ztLevel_enum::info));
    // An off threshold silences even critical.
    logger->setLevel(ztlog::ztLevel_enum::off);
    EXPECT_FALSE(logger->shouldLog(ztlog::ztLevel_enum::critical));
}

TEST_F(LogTest, DisabledLoggerAndGlobalLevel) {
    // A logger registered with false refuses even critical messages.
    auto quiet = ztlog::api::registerLogger("TEST2", false);
    EXPECT_FALSE(quiet->shouldLog(ztlog::ztLevel_enum::critical));
    auto other = ztlog::api::registerLogger("TEST3", true);
    // The global level also moves loggers that are already registered. Verbose lets TEST3 log
    // verbose, and warn then blocks info again.
    ztlog::api::setGlobalLevel(ztlog::ztLevel_enum::verbose);
    EXPECT_TRUE(other->shouldLog(ztlog::ztLevel_enum::verbose));
    ztlog::api::setGlobalLevel(ztlog::ztLevel_enum::warn);
    EXPECT_FALSE(other->shouldLog(ztlog::ztLevel_enum::info));
}

TEST(HostMath, ExactAtMultiplesOfOneHalf) {
    struct Case {
        double x, cos, sin;
    } cases[] = {{0.0, 1, 0},  {0.5, 0, 1},  {1.0, -1, 0}, {1.5, 0, -1}, {2.0, 1, 0},
                 {-0.5, 0, -1}, {-1.0, -1, 0}, {2.5, 0, 1},  {-1.5, 0, 1}, {101.0, -1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(zt_math_func_host_cospi(c.x), c.cos) << c.x;
        EXPECT_EQ(zt_math_func_host_sinpi(c.x), c.sin) << c.x;
        EXPECT_EQ(static_cast<float>(zt_math_func_host_cospi(c.x)), static_cast<float>(c.cos)) << c.x;
    }
    // Away from the half-integers, only a tolerance of 1e-15 is expected.
    EXPECT_NEAR(zt_math_func_host_cospi(0.25), std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(zt_math_func_host_sinpi(1.0 / 6.0), 0.5, 1e-15);
    // An infinite argument gives NaN.
    EXPECT_TRUE(std::isnan(zt_math_func_host_sinpi(INFINITY)));
}

}  // namespace
