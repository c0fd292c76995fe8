/*
 * Checks how a channel of keys turns a time into a vector, and how a list holds the keys. setKeys
 * copies the list of key pointers, evaluate finds the segment around a time and blends its two
 * keys linearly or as a spline, and update stores that result where getValue reads it. The keys
 * themselves are referred to, not copied, so they must outlive every evaluation.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "engine/KeyVector.h"

namespace {

struct KeyDesc {
    double time;
    double x;
    // Describes the segment that ends at this key: 0 makes it a spline, 1 a straight line, and 2
    // makes it give zero.
    int32_t linear;
};

// Keys live as long as the channel that refers to them.
class Channel {
public:
    explicit Channel(std::initializer_list<KeyDesc> descs) {
        // The list takes pointers into keys_, so the space is reserved first: a reallocation would
        // leave them dangling.
        keys_.reserve(descs.size());
        KeyList list;
        for (const KeyDesc& s : descs) {
            keys_.emplace_back(Vector(s.x, 2 * s.x, -s.x), s.time, s.linear);
            list.push(&keys_.back());
        }
        channel.setKeys(list);
    }
    keyVector channel;

private:
    std::vector<Key> keys_;
};

struct EvalCase {
    const char* what;
    std::initializer_list<KeyDesc> keys;
    double t;
    double x;
};

TEST(KeyVector, EvaluatesSegments) {
    // The fraction 1/3 is taken as a float, so the result is about 10 above 1e9 / 3.
    const double third = 1e9 * static_cast<double>(1.0f / 3.0f);
    // At t = 5 the halved start tangent is (10 - 0) / 2 = 5 and the inner key's tangent is (20 -
    // 0) / 2 = 10, so the middle of the segment is 5 + 0.125 * 5 - 0.125 * 10 = 4.375. Linear
    // segments drop the fraction of the frame: 4.9 counts as 4.
    const EvalCase cases[] = {
        {"first key", {{0, 0, 0}, {10, 10, 0}, {20, 20, 0}}, 0, 0},
        {"first segment, end tangent halved", {{0, 0, 0}, {10, 10, 0}, {20, 20, 0}}, 5, 4.375},
        {"inner key", {{0, 0, 0}, {10, 10, 0}, {20, 20, 0}}, 10, 10},
        {"last segment, end tangent halved", {{0, 0, 0}, {10, 10, 0}, {20, 20, 0}}, 15, 15.625},
        {"last key", {{0, 0, 0}, {10, 10, 0}, {20, 20, 0}}, 20, 20},
        // The first segment would end at the linear = 2 key and give zero: the later one wins.
        {"inner key takes the segment it starts", {{0, 0, 0}, {10, 10, 2}, {20, 20, 0}}, 10, 10},
        {"linear holds frame 4", {{0, 0, 0}, {10, 10, 1}}, 4.9, 10 * static_cast<double>(0.4f)},
        {"linear at whole frame", {{0, 0, 0}, {10, 10, 1}}, 9, 10 * static_cast<double>(0.9f)},
        {"linear end key", {{0, 0, 0}, {10, 10, 1}}, 10, 10},
        {"linear fraction in single precision", {{0, 0, 0}, {3, 1e9, 1}}, 1, third},
        {"linear = 2 gives zero", {{0, 5, 0}, {10, 10, 2}}, 5, 0},
        {"before the first key holds it", {{2, 7, 0}, {10, 10, 0}}, 1, 7},
        {"after the last key holds it", {{2, 7, 0}, {10, 10, 1}}, 11, 10},
        {"one key holds it", {{4, 3, 0}}, 9, 3},
        {"spline keys at one time", {{0, 1, 0}, {5, 2, 0}, {5, 3, 0}}, 5, 3},
        {"linear keys less than a frame apart", {{0, 1, 0}, {5, 2, 0}, {5.5, 3, 1}}, 5.2, 3},
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.what);
        Channel ch(c.keys);
        const Vector v = ch.channel.evaluate(c.t);
        EXPECT_DOUBLE_EQ(v.x, c.x);
        // Channel builds its keys as (x, 2x, -x), so this holds only if all components get the
        // same weights.
        EXPECT_DOUBLE_EQ(v.y, 2 * c.x);
        EXPECT_DOUBLE_EQ(v.z, -c.x);
        EXPECT_EQ(v.w, 1.0);
    }
}

TEST(KeyVector, TensionContinuityBiasShapeTangents) {
    const Key pm(Vector(0, 0, 0), 0, 0), p0(Vector(10, 0, 0), 10, 0), p1(Vector(30, 0, 0), 20, 0),
        p2(Vector(60, 0, 0), 30, 0);
    // At u = 0.25 the weights of S and D differ, so each factor of the tangents shows.
    struct {
        // Tension, continuity and bias, in x, y and z.
        Vector tcb;
        double x;
    } cases[] = {
        {Vector(0, 0, 0), 14.0625},    // Catmull-Rom: S = 15, D = 25
        {Vector(1, 0, 0), 13.125},     // full tension: no tangents
        {Vector(0, -1, 0), 15.0},      // S = 20, D = 20
        {Vector(0, 0, 1), 13.59375},   // S = 10, D = 20
        {Vector(0, 0, -1), 14.53125},  // S = 20, D = 30
    };
    // Here u = (12.5 - 10) / 10 = 0.25. The values 10 and 30 alone give 13.125, and the tangents
    // add 0.140625 * S - 0.046875 * D. With S = 15 and D = 25 that is 0.9375, hence 14.0625.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tcb " << c.tcb.x << " " << c.tcb.y << " " << c.tcb.z);
        EXPECT_DOUBLE_EQ(Spline::hermite(pm, p0, p1, p2, 12.5, c.tcb).x, c.x);
    }
}

TEST(KeyVector, ValueChangesOnlyByUpdateOrSetValue) {
    keyVector noKeys;
    noKeys.setValue(Vector(1, 2, 3));
    // With no keys set, or an empty list as below, update must leave the value alone.
    noKeys.update(50);
    EXPECT_EQ(noKeys.getValue().y, 2.0);
    noKeys.setKeys(KeyList());
    noKeys.update(50);
    EXPECT_EQ(noKeys.getValue().y, 2.0);

    Channel ch({{0, 0, 0}, {10, 10, 1}});
    ch.channel.setValue(Vector(-1, -1, -1));
    EXPECT_EQ(ch.channel.evaluate(5).x, 5.0);
    EXPECT_EQ(ch.channel.getValue().x, -1.0);
    ch.channel.update(5);
    EXPECT_EQ(ch.channel.getValue().x, 5.0);
}

TEST(KeyList, HoldsAHundredPointers) {
    std::vector<Key> keys(101);
    KeyList list;
    for (int i = 0; i < 100; ++i) {
        keys[i].time = i;
        ASSERT_EQ(list.push(&keys[i]), 0);
    }
    EXPECT_EQ(list.push(&keys[100]), -1);
    EXPECT_EQ(list.count(), 100);
    EXPECT_EQ(list.get(99), &keys[99]);
    EXPECT_EQ(list.get(100), nullptr);
    EXPECT_EQ(list.get(-1), nullptr);

    keyVector channel;
    channel.setKeys(list);
    ASSERT_NE(channel.keyList(), &list);
    EXPECT_EQ(channel.keyList()->count(), 100);
    EXPECT_EQ(channel.keyList()->get(0), &keys[0]);
}

TEST(KeyList, SetKeysCopiesTheList) {
    Key a(Vector(0, 0, 0), 0, 0), b(Vector(10, 0, 0), 10, 0), c(Vector(0, 0, 0), 20, 0);
    KeyList list;
    list.push(&a);
    list.push(&b);
    keyVector channel;
    channel.setKeys(list);
    list.push(&c);
    EXPECT_EQ(channel.keyList()->count(), 2);
    EXPECT_EQ(channel.evaluate(15).x, 10.0);  // past its last key, not on a segment towards c
}

TEST(KeyVector, DestructorTrace) {
    testing::internal::CaptureStdout();
    { keyVector channel; }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "deallocated a keyVector \n");
}

}  // namespace
