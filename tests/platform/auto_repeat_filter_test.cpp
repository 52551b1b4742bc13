/*
 * Feeds timed sequences of key presses and releases to a fresh AutoRepeatFilter and checks which
 * presses count as new rather than as repeats of a held key.
 */
#include "platform/auto_repeat_filter.h"

#include <gtest/gtest.h>

namespace {

struct Step
{
    bool press;
    int key;
    unsigned long time;
    // Ignored for releases, which return nothing to compare.
    bool fires; // for presses
};

void run(const std::vector<Step> &steps)
{
    AutoRepeatFilter filter;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        if (step.press)
            EXPECT_EQ(filter.press(step.key, step.time), step.fires) << "step " << i;
        else
            filter.release(step.key, step.time);
    }
}

} // namespace

TEST(AutoRepeatFilter, DetectableRepeatsArePressesWithoutReleases)
{
    run({{true, 55, 1000, true}, {true, 55, 1600, false}, {true, 55, 1630, false}, {false, 55, 1700, false},
        {true, 55, 1800, true}});
}

TEST(AutoRepeatFilter, PlainRepeatsAreReleasePressPairsAtOneTime)
{
    // A release and press both at 1600 are one repeat, while the release at 1700 and press at 1750
    // are 50 apart, so that press fires.
    run({{true, 55, 1000, true}, {false, 55, 1600, false}, {true, 55, 1600, false}, {false, 55, 1630, false},
        {true, 55, 1630, false}, {false, 55, 1700, false}, {true, 55, 1750, true}});
}

TEST(AutoRepeatFilter, KeysAreApartAndAMissedReleaseExpires)
{
    // Exactly maxRepeatGap after the last press at 1040 already counts as new.
    run({{true, 55, 1000, true}, {true, 56, 1010, true}, {true, 55, 1040, false},
        // No release of 55 was seen; a press long after is new.
        {true, 55, 1040 + AutoRepeatFilter::maxRepeatGap, true}});
}
