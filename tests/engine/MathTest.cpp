/*
 * Pins down the conventions of the matrix and vector code: a row vector stands on the left, so a
 * product applies its left factor first. Most expected values are worked out by hand and compared
 * within 1e-12, and every transformed point must come out with w equal to 1.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "engine/Matrix.h"

namespace {

void expectVector(const Vector& v, double x, double y, double z) {
    EXPECT_NEAR(v.x, x, 1e-12);
    EXPECT_NEAR(v.y, y, 1e-12);
    EXPECT_NEAR(v.z, z, 1e-12);
    EXPECT_EQ(v.w, 1.0);
}

struct RotationCase {
    char axis;
    Vector in;
    Vector out;
};

// Every non-constant element of each rotation, seen through a row vector on the left.
TEST(Matrix, RotationSignPlacements) {
    const double a = 0.3, co = std::cos(a), si = std::sin(a);
    // A unit vector picks out one row of the matrix. At 0.3 radians sine and cosine differ, so a
    // swapped element or a wrong sign shows.
    const RotationCase cases[] = {
        {'x', {0, 1, 0}, {0, co, -si}}, {'x', {0, 0, 1}, {0, si, co}},  {'y', {1, 0, 0}, {co, 0, si}},
        {'y', {0, 0, 1}, {-si, 0, co}}, {'z', {1, 0, 0}, {co, -si, 0}}, {'z', {0, 1, 0}, {si, co, 0}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.axis) + " axis");
        Matrix m;
        if (c.axis == 'x') m.setRotationX(a);
        if (c.axis == 'y') m.setRotationY(a);
        if (c.axis == 'z') m.setRotationZ(a);
        expectVector(transform(c.in, m), c.out.x, c.out.y, c.out.z);
    }
}

TEST(Matrix, SelfMultiplyIsSquare) {
    Matrix a = Matrix::translation(1, 2, 3);
    a *= Matrix::rotationZ(0.7);
    a *= Matrix::scale(2, 3, 4);
    // The copy is taken first because a is both operand and result below; a product written
    // straight into a would read elements it had already changed.
    const Matrix copy = a;
    const Matrix expected = copy * copy;

    const Matrix returned = (a *= a);
    for (int i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(a.m[i], expected.m[i]) << "element " << i;
        EXPECT_EQ(returned.m[i], a.m[i]);
    }
}

TEST(Matrix, ProductAppliesLeftFactorFirst) {
    const Matrix t = Matrix::translation(1, 0, 0);
    const Matrix r = Matrix::rotationZ(M_PI / 2);
    const Vector p(1, 0, 0);
    // Moved to (2, 0, 0), then turned to (0, -2, 0); the other order would give (1, -1, 0).
    expectVector(transform(p, t * r), 0, -2, 0);
    const Vector chained = transform(transform(p, t), r);
    expectVector(transform(p, t * r), chained.x, chained.y, chained.z);
}

TEST(Matrix, TransformReadsWButNotColumnThree) {
    Matrix m = Matrix::translation(5, 6, 7);
    m.at(0, 3) = 9;  // column 3 never takes part
    Vector direction(1, 2, 3);
    // With w at 0 the translation (5, 6, 7) drops out.
    direction.w = 0;
    expectVector(transform(direction, m), 1, 2, 3);
    expectVector(transform(Vector(1, 2, 3), m), 6, 8, 10);
}

TEST(Vector, OperationsIgnoreW) {
    Vector a(1, 2, 3);
    a.w = 7;
    // 1 + 4 + 9 = 14; counting w would add 49.
    EXPECT_EQ(dot(a, a), 14.0);
    EXPECT_EQ(a.length(), std::sqrt(14.0));
    expectVector(cross(Vector(1, 0, 0), Vector(0, 1, 0)), 0, 0, 1);
    expectVector(cross(Vector(0, 1, 0), Vector(1, 0, 0)), 0, 0, -1);

    Vector v(3, 0, 4);
    v.w = 0;
    const Vector returned = v.normalise();
    // The comparison is exact: 3 / 5 gives 0.6, whereas 3 times the rounded 1 / 5 gives
    // 0.6000000000000001.
    EXPECT_EQ(v.x, 0.6);
    EXPECT_EQ(v.z, 0.8);
    EXPECT_EQ(v.w, 0.0);  // in place, w untouched
    EXPECT_EQ(returned.x, v.x);
}

}  // namespace
