#pragma once
#include "engine/Vector.h"

// A 4 x 4 matrix of doubles, row-major: element (r, c) is m[4r + c]. Points are row vectors on
// the left, so the translation of an affine matrix sits in row 3 and A * B applies A first.
// Column 3 stays (0, 0, 0, 1) for every matrix the engine builds and is never read.
struct Matrix {
    double m[16];

    Matrix() { setIdentity(); }

    double& at(int row, int column) { return m[4 * row + column]; }
    double at(int row, int column) const { return m[4 * row + column]; }

    void setIdentity();
    // Copies sixteen doubles, row-major.
    void set(const double values[16]);

    // Each setter overwrites the whole matrix. The sign placements are the ones the scene files'
    // heading, pitch and bank and the camera were made for: with row vectors a positive angle
    // about X takes (0, 1, 0) to (0, cos a, -sin a).
    void setRotationX(double angle);
    void setRotationY(double angle);
    void setRotationZ(double angle);
    void setTranslation(double tx, double ty, double tz);
    void setScale(double sx, double sy, double sz);

    // A *= B makes A = A * B; safe when B is A itself.
    Matrix operator*=(const Matrix& b);

    static Matrix rotationX(double angle);
    static Matrix rotationY(double angle);
    static Matrix rotationZ(double angle);
    static Matrix translation(double tx, double ty, double tz);
    static Matrix scale(double sx, double sy, double sz);
};

static_assert(sizeof(Matrix) == 128, "Matrix is a plain record of doubles");

Matrix operator*(const Matrix& a, const Matrix& b);

// v as a row vector times M, w included (a w of 0 ignores the translation row). Column 3 is not
// used and there is no division: the result's w is 1.
inline Vector transform(const Vector& v, const Matrix& M) {
    const double* m = M.m;
    return Vector(v.x * m[0] + v.y * m[4] + v.z * m[8] + v.w * m[12],
                  v.x * m[1] + v.y * m[5] + v.z * m[9] + v.w * m[13],
                  v.x * m[2] + v.y * m[6] + v.z * m[10] + v.w * m[14]);
}
